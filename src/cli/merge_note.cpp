#include "src/cli/merge_note.h"

#include "records/json/writer.h"
#include "src/atomic/atomic_write.h"
#include "src/note/note_archive.h"

#include <filesystem>
#include <set>
#include <unordered_set>

namespace tn::cli {

namespace {

note::NoteBundle empty_note()
{
    note::NoteContent fresh = note::new_note_document();
    note::NoteBundle bundle;
    bundle.document = std::move(fresh.document);
    return bundle;
}

// Appends the ids that one list holds more than once and `repeated` lacks,
// in first-repeat order. Hash sets keep it linear: a pulled note may hold
// tens of thousands of repeats.
void add_repeated_ids(const std::vector<note::CanvasObject>& objects, std::vector<std::string_view>& repeated,
    std::unordered_set<std::string_view>& listed)
{
    std::unordered_set<std::string_view> seen;
    seen.reserve(objects.size());
    for (const note::CanvasObject& object : objects) {
        std::string_view id = object_id(object);
        if (!seen.insert(id).second && listed.insert(id).second)
            repeated.push_back(id);
    }
}

template<typename Ids>
std::string joined(const Ids& ids)
{
    std::string text;
    for (const auto& id : ids) {
        if (!text.empty())
            text += ", ";
        text += id;
    }
    return text;
}

const note::CanvasObject* lookup(
    const std::unordered_map<std::string, const note::CanvasObject*>& index, const std::string& id)
{
    auto found = index.find(id);
    return found == index.end() ? nullptr : found->second;
}

} // namespace

const std::string& object_id(const note::CanvasObject& object)
{
    return std::visit([](const auto& kind) -> const std::string& { return kind.id; }, object);
}

std::unordered_map<std::string, const note::CanvasObject*> index_objects_by_id(
    const std::vector<note::CanvasObject>& objects)
{
    std::unordered_map<std::string, const note::CanvasObject*> index;
    index.reserve(objects.size());
    for (const note::CanvasObject& object : objects)
        index[object_id(object)] = &object;
    return index;
}

std::vector<std::string> object_ids_in_order(const std::vector<note::CanvasObject>& objects)
{
    std::vector<std::string> ids;
    ids.reserve(objects.size());
    for (const note::CanvasObject& object : objects)
        ids.push_back(object_id(object));
    return ids;
}

bool same_object_json(const note::CanvasObject& a, const note::CanvasObject& b)
{
    // Equal records write equal JSON; only records that differ (perhaps in
    // member order or number spelling alone) are compared in written form.
    return a == b || note::canvas_object_to_value(a) == note::canvas_object_to_value(b);
}

Result<void> merge_note(const std::string& base_path, const std::string& ours_path, const std::string& theirs_path,
    const std::optional<std::string>& repository_path)
{
    std::string shown_path = repository_path.value_or("note");

    auto ours_read = note::read_note_bounded(ours_path);
    if (!ours_read)
        return Error(ours_read.error().chain_text());
    note::NoteBundle ours = ours_read.release_value();
    auto theirs_read = note::read_note_bounded(theirs_path);
    if (!theirs_read)
        return Error(theirs_read.error().chain_text());
    note::NoteBundle theirs = theirs_read.release_value();

    const auto& our_objects = ours.document.canvas.objects.readable;
    const auto& their_objects = theirs.document.canvas.objects.readable;

    // A side that holds one id twice cannot be merged by id without
    // duplicating one object and losing the other: leave it to the user.
    std::vector<std::string_view> repeated;
    std::unordered_set<std::string_view> listed;
    add_repeated_ids(our_objects, repeated, listed);
    add_repeated_ids(their_objects, repeated, listed);
    if (!repeated.empty())
        return Error(shown_path + ": " + std::to_string(repeated.size()) + " object id(s) used more than once ("
            + joined(repeated) + ")");

    // The ancestor is read only once both sides can be merged: a refused
    // merge of a pulled note costs two reads, not three. A missing or
    // unreadable ancestor is an empty note: objects on one side only are
    // then additions.
    auto base_read = note::read_note_bounded(base_path);
    note::NoteBundle base = base_read ? base_read.release_value() : empty_note();
    const auto& base_objects = base.document.canvas.objects.readable;

    auto base_index = index_objects_by_id(base_objects);
    auto our_index = index_objects_by_id(our_objects);
    auto their_index = index_objects_by_id(their_objects);

    std::vector<std::string> order = object_ids_in_order(our_objects);
    for (const note::CanvasObject& object : their_objects)
        if (!our_index.count(object_id(object)))
            order.push_back(object_id(object));

    // The chosen objects by address; each id is chosen once, so each object
    // is moved into the merged note, never copied.
    std::vector<const note::CanvasObject*> chosen;
    chosen.reserve(order.size());
    std::vector<std::string> conflicts;
    for (const std::string& id : order) {
        const note::CanvasObject* b = lookup(base_index, id);
        const note::CanvasObject* o = lookup(our_index, id);
        const note::CanvasObject* t = lookup(their_index, id);
        if (o && t) {
            if (same_object_json(*o, *t)) {
                chosen.push_back(o);
            } else if (b && same_object_json(*b, *o)) {
                chosen.push_back(t);
            } else if (b && same_object_json(*b, *t)) {
                chosen.push_back(o);
            } else {
                chosen.push_back(o);
                conflicts.push_back(id);
            }
        } else if (o) {
            if (!b)
                chosen.push_back(o);
            else if (!same_object_json(*b, *o)) {
                chosen.push_back(o);
                conflicts.push_back(id);
            }
        } else if (t) {
            if (!b)
                chosen.push_back(t);
            else if (!same_object_json(*b, *t)) {
                chosen.push_back(t);
                conflicts.push_back(id);
            }
        }
    }
    if (!conflicts.empty())
        return Error(shown_path + ": " + std::to_string(conflicts.size()) + " object(s) changed on both sides ("
            + joined(conflicts) + ")");

    // The ancestor and the lookups have done their work: let them go before
    // the merged note is assembled and written, the step that needs the most.
    std::optional<std::string> base_paper = std::move(base.document.canvas.paper);
    base = {};
    base_index = {};
    our_index = {};
    their_index = {};
    order = {};

    std::vector<note::CanvasObject> merged;
    merged.reserve(chosen.size());
    auto& our_list = ours.document.canvas.objects.readable;
    auto& their_list = theirs.document.canvas.objects.readable;
    for (const note::CanvasObject* object : chosen) {
        bool mine = object >= our_list.data() && object < our_list.data() + our_list.size();
        auto& list = mine ? our_list : their_list;
        merged.push_back(std::move(list[static_cast<size_t>(object - list.data())]));
    }

    note::NoteBundle result = std::move(ours);
    note::CanvasJson& canvas = result.document.canvas;
    canvas.objects.readable = std::move(merged);
    if (canvas.paper == base_paper)
        canvas.paper = theirs.document.canvas.paper;
    std::set<std::string> raw_texts;
    for (const json::Value& raw : canvas.objects.unreadable)
        raw_texts.insert(json::write_compact(raw));
    for (json::Value& raw : theirs.document.canvas.objects.unreadable)
        if (!raw_texts.count(json::write_compact(raw)))
            canvas.objects.unreadable.push_back(std::move(raw));
    for (auto& [name, bytes] : theirs.media)
        result.media.emplace(name, std::move(bytes));

    auto written = note::write_note_file(ours_path, result);
    if (!written)
        return Error(written.error().chain_text());
    // git keeps its own copy of our side; the writer's backup is noise here.
    if (auto backup = atomic::backup_path_for(ours_path)) {
        std::error_code ignored;
        std::filesystem::remove(backup.value(), ignored);
    }
    return {};
}

} // namespace tn::cli
