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

// Ids that one list holds more than once, in first-repeat order.
std::vector<std::string> repeated_ids(const std::vector<note::CanvasObject>& objects)
{
    std::unordered_set<std::string> seen;
    std::vector<std::string> repeated;
    for (const note::CanvasObject& object : objects) {
        const std::string& id = object_id(object);
        if (!seen.insert(id).second && std::find(repeated.begin(), repeated.end(), id) == repeated.end())
            repeated.push_back(id);
    }
    return repeated;
}

std::string joined(const std::vector<std::string>& ids)
{
    std::string text;
    for (const std::string& id : ids)
        text += (text.empty() ? "" : ", ") + id;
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
    return note::canvas_object_to_value(a) == note::canvas_object_to_value(b);
}

Result<void> merge_note(const std::string& base_path, const std::string& ours_path, const std::string& theirs_path,
    const std::optional<std::string>& repository_path)
{
    std::string shown_path = repository_path.value_or("note");

    // A missing or unreadable ancestor is an empty note: objects on one side
    // only are then additions.
    auto base_read = note::read_note_bounded(base_path);
    note::NoteBundle base = base_read ? base_read.release_value() : empty_note();
    auto ours_read = note::read_note_bounded(ours_path);
    if (!ours_read)
        return Error(ours_read.error().chain_text());
    note::NoteBundle ours = ours_read.release_value();
    auto theirs_read = note::read_note_bounded(theirs_path);
    if (!theirs_read)
        return Error(theirs_read.error().chain_text());
    note::NoteBundle theirs = theirs_read.release_value();

    const auto& base_objects = base.document.canvas.objects.readable;
    const auto& our_objects = ours.document.canvas.objects.readable;
    const auto& their_objects = theirs.document.canvas.objects.readable;

    // A side that holds one id twice cannot be merged by id without
    // duplicating one object and losing the other: leave it to the user.
    std::vector<std::string> repeated = repeated_ids(our_objects);
    for (const std::string& id : repeated_ids(their_objects))
        if (std::find(repeated.begin(), repeated.end(), id) == repeated.end())
            repeated.push_back(id);
    if (!repeated.empty())
        return Error(shown_path + ": " + std::to_string(repeated.size()) + " object id(s) used more than once ("
            + joined(repeated) + ")");

    auto base_index = index_objects_by_id(base_objects);
    auto our_index = index_objects_by_id(our_objects);
    auto their_index = index_objects_by_id(their_objects);

    std::vector<std::string> order = object_ids_in_order(our_objects);
    for (const note::CanvasObject& object : their_objects)
        if (!our_index.count(object_id(object)))
            order.push_back(object_id(object));

    std::vector<note::CanvasObject> merged;
    merged.reserve(order.size());
    std::vector<std::string> conflicts;
    for (const std::string& id : order) {
        const note::CanvasObject* b = lookup(base_index, id);
        const note::CanvasObject* o = lookup(our_index, id);
        const note::CanvasObject* t = lookup(their_index, id);
        if (o && t) {
            if (same_object_json(*o, *t)) {
                merged.push_back(*o);
            } else if (b && same_object_json(*b, *o)) {
                merged.push_back(*t);
            } else if (b && same_object_json(*b, *t)) {
                merged.push_back(*o);
            } else {
                merged.push_back(*o);
                conflicts.push_back(id);
            }
        } else if (o) {
            if (!b)
                merged.push_back(*o);
            else if (!same_object_json(*b, *o)) {
                merged.push_back(*o);
                conflicts.push_back(id);
            }
        } else if (t) {
            if (!b)
                merged.push_back(*t);
            else if (!same_object_json(*b, *t)) {
                merged.push_back(*t);
                conflicts.push_back(id);
            }
        }
    }
    if (!conflicts.empty())
        return Error(shown_path + ": " + std::to_string(conflicts.size()) + " object(s) changed on both sides ("
            + joined(conflicts) + ")");

    note::NoteBundle result = std::move(ours);
    note::CanvasJson& canvas = result.document.canvas;
    canvas.objects.readable = std::move(merged);
    if (canvas.paper == base.document.canvas.paper)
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
