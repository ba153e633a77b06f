/*
 * Reads a ```tn-geo fenced block that follows a mark and applies its geometry to objects imported
 * from text. read_geometry_block parses the block's objects into id-keyed entries, or flags the
 * whole block unreadable. apply_geometry_block matches entries to pending objects by id, sets
 * position, z and size, stores each image's decoded picture in the media map, and creates objects
 * for entries whose ids are not yet used, listing pdf and file entries by id instead.
 * place_and_stack then puts every unplaced object in a column below the placed ones, gives
 * unstacked objects z values above the stacked ones, and returns them sorted by z. IdList keeps
 * unique ids in the order they were first seen.
 */
#include "src/md_import/geometry_readback.h"

#include "records/app/args.h"
#include "records/text/base64.h"
#include "src/export/geometry.h"
#include "src/export/pdf/images.h"
#include "src/export/text_layout.h"
#include "src/md_import/scan.h"
#include "src/md_import/text_section.h"
#include "src/media/media_key.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace tn::md_import {

namespace {

// Default sizes for new objects, and the column where unplaced objects are laid out, in canvas
// coordinates.
constexpr double default_text_width = 480;
constexpr double default_image_width = 300;
constexpr double default_image_height = 200;
constexpr double first_free_line = 48;
constexpr double placement_x = 48;
constexpr double placement_gap = 24;

// Missing, non-number, NaN or infinite values give nullopt, so the field stays unset and the
// object keeps its own value.
std::optional<double> finite_number(const json::Value* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    double number = value->as_number();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

// Fractions cut toward zero, out-of-range values saturate.
std::optional<int32_t> stacking_number(const json::Value* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    constexpr int64_t low = std::numeric_limits<int32_t>::min();
    constexpr int64_t high = std::numeric_limits<int32_t>::max();
    switch (value->kind()) {
    case json::Kind::Unsigned:
        // Example: an unsigned 3000000000 becomes 2147483647.
        return static_cast<int32_t>(std::min<uint64_t>(value->as_unsigned(), high));
    case json::Kind::Signed:
        return static_cast<int32_t>(std::clamp<int64_t>(value->as_signed(), low, high));
    default: {
        // A float is truncated and then clamped: -2.7 gives -2, 1e12 gives int32 max, and NaN or
        // infinity gives no z.
        double number = value->as_float();
        if (!std::isfinite(number))
            return std::nullopt;
        return static_cast<int32_t>(
            std::clamp(std::trunc(number), static_cast<double>(low), static_cast<double>(high)));
    }
    }
}

// A width or height must be above zero to override a default.
bool positive_finite(const std::optional<double>& value)
{
    return value && std::isfinite(*value) && *value > 0;
}

// Picks a file extension from the leading bytes; data that is not recognised is treated as png.
std::string_view picture_extension(std::string_view bytes)
{
    if (bytes.substr(0, 4) == "\x89PNG")
        return "png";
    if (bytes.substr(0, 3) == "\xFF\xD8\xFF")
        return "jpg";
    if (bytes.substr(0, 3) == "GIF")
        return "gif";
    // The size check keeps the substr at offset 8 in range, where it would otherwise throw.
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP")
        return "webp";
    if (bytes.substr(0, 2) == "BM")
        return "bmp";
    return "png";
}

std::optional<GeometryBlock> parse_block(std::string_view text, size_t mark_end)
{
    // min keeps substr from throwing when mark_end lies past the end of the text.
    std::string_view rest = trim_start(text.substr(std::min(mark_end, text.size())));
    constexpr std::string_view fence = "```";
    constexpr std::string_view info = "```tn-geo";
    if (rest.substr(0, info.size()) != info)
        return std::nullopt;
    rest.remove_prefix(info.size());
    while (!rest.empty() && (rest[0] == '\r' || rest[0] == '\n'))
        rest.remove_prefix(1);
    size_t close = rest.find(fence);
    // A missing closing fence, an empty body or a failed file read makes the whole block
    // unreadable.
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view body = trim(rest.substr(0, close));
    if (body.empty())
        return std::nullopt;
    auto file = app::read_geo_file(body);
    if (file.is_error())
        return std::nullopt;
    GeometryBlock block;
    for (const json::Value& value : file->objects) {
        const json::Value* id_value = value.find("id");
        // Objects without a non-blank string id are skipped silently.
        if (!id_value || !id_value->is_string())
            continue;
        std::string id(trim(id_value->as_string()));
        if (id.empty())
            continue;
        GeometryEntry entry;
        entry.id = id;
        if (const json::Value* item = value.find("item")) {
            auto drawing = note::read_drawing_item(*item);
            // An id whose item fails to parse goes into unreadable_items and gets no entry, so
            // later steps treat it as absent.
            if (drawing.is_error()) {
                block.unreadable_items.insert(id);
                continue;
            }
            entry.item = drawing.release_value();
        }
        entry.x = finite_number(value.find("x"));
        entry.y = finite_number(value.find("y"));
        entry.w = finite_number(value.find("w"));
        entry.h = finite_number(value.find("h"));
        entry.z = stacking_number(value.find("z"));
        // has_png_key records that the key is present even when its value is not a string; for a
        // new entry that alone makes it an image.
        if (const json::Value* png = value.find("png")) {
            entry.has_png_key = true;
            if (png->is_string())
                entry.png = png->as_string();
        }
        // Any other type string leaves both flags false.
        if (const json::Value* type = value.find("type"); type && type->is_string()) {
            entry.is_pdf = type->as_string() == "pdf";
            entry.is_file = type->as_string() == "file";
        }
        block.entries.push_back(std::move(entry));
    }
    return block;
}

// The picture of an image entry; without one the image is listed as having
// no picture data.
void fetch_picture(note::ImageObject& image, const GeometryEntry& entry, MediaMap& media, ImportLists& lists)
{
    // The height follows the picture's aspect ratio only when the entry gave no h; for example,
    // width 300 and 600×400 pixels give height 200, never less than 1.
    if (entry.png && !trim(*entry.png).empty()) {
        if (auto stored = store_image_data(*entry.png, media)) {
            image.media = stored->key;
            if (!entry.h && stored->pixels && stored->pixels->first > 0)
                image.height
                    = std::max(1.0, image.width * stored->pixels->second / static_cast<double>(stored->pixels->first));
        }
    }
    // Also listed when the data failed to decode, unless the image already had media.
    if (image.media.empty())
        lists.images_without_picture.push_unique(image.id);
}

// Entries by id; of entries with one id the first counts.
using EntryIndex = std::unordered_map<std::string_view, const GeometryEntry*>;

EntryIndex index_entries(const GeometryBlock& block)
{
    EntryIndex index;
    // The string_view keys point into the block's ids, so the index is valid only while the block
    // lives.
    for (const GeometryEntry& entry : block.entries)
        index.emplace(entry.id, &entry);
    return index;
}

const GeometryEntry* find_entry(const EntryIndex& index, const std::string& id)
{
    auto found = index.find(id);
    return found == index.end() ? nullptr : found->second;
}

// Text height comes from layout, images use their own height, and other objects use their bounds;
// images and others are at least 1.
double object_height(const note::CanvasObject& object)
{
    if (const auto* text = std::get_if<note::TextObject>(&object))
        return exporting::text_object_height(*text);
    if (const auto* image = std::get_if<note::ImageObject>(&object))
        return std::max(image->height, 1.0);
    return std::max(exporting::canvas_object_bounds(object).h, 1.0);
}

double object_bottom(const note::CanvasObject& object)
{
    return exporting::canvas_object_bounds(object).y + object_height(object);
}

void move_to(note::CanvasObject& object, double x, double y)
{
    std::visit([&](auto& o) { o.x = x, o.y = y; }, object);
}

} // namespace

// m_seen turns repeats into no-ops, while m_ids keeps first-seen order.
void IdList::push_unique(const std::string& id)
{
    if (m_seen.insert(id).second)
        m_ids.push_back(id);
}

// Erased ids also leave m_seen, so they can be pushed again later.
void IdList::erase_if(const std::function<bool(const std::string&)>& drop)
{
    std::erase_if(m_ids, [&](const std::string& id) {
        if (!drop(id))
            return false;
        m_seen.erase(id);
        return true;
    });
}

note::TextObject make_text_object(std::string id, std::vector<note::Block> blocks)
{
    note::TextObject text;
    text.id = std::move(id);
    text.width = default_text_width;
    text.blocks = std::move(blocks);
    // A text object always gets at least one block, an empty paragraph.
    if (text.blocks.empty())
        text.blocks.emplace_back(make_paragraph({}));
    return text;
}

// A parse failure yields an empty block flagged unreadable rather than an error.
GeometryBlock read_geometry_block(std::string_view text, size_t mark_end)
{
    if (auto block = parse_block(text, mark_end))
        return std::move(*block);
    GeometryBlock unreadable;
    unreadable.unreadable = true;
    return unreadable;
}

void apply_geometry(PendingObject& pending, const GeometryEntry& entry)
{
    std::visit(
        [&](auto& object) {
            // Position applies only when both x and y are given; placed then keeps the object out
            // of the automatic column in place_and_stack.
            if (entry.x && entry.y) {
                object.x = *entry.x;
                object.y = *entry.y;
                pending.placed = true;
            }
            // stacked keeps this z from being renumbered in place_and_stack.
            if (entry.z) {
                object.z = *entry.z;
                pending.stacked = true;
            }
        },
        pending.object);
    // Sizes apply only to text (width) and images (width and height); drawings keep theirs.
    if (auto* text = std::get_if<note::TextObject>(&pending.object)) {
        if (positive_finite(entry.w))
            text->width = *entry.w;
    } else if (auto* image = std::get_if<note::ImageObject>(&pending.object)) {
        if (positive_finite(entry.w))
            image->width = *entry.w;
        if (positive_finite(entry.h))
            image->height = *entry.h;
    }
}

std::optional<StoredPicture> store_image_data(std::string_view base64, MediaMap& media)
{
    std::string compact;
    compact.reserve(base64.size());
    // Whitespace is removed before decoding, so base64 wrapped over lines is accepted.
    for (char c : base64)
        if (!is_ascii_space(c))
            compact.push_back(c);
    if (compact.empty())
        return std::nullopt;
    auto bytes = text::base64_decode(compact);
    // Data that cannot be decoded, or decodes to nothing, stores nothing.
    if (bytes.is_error() || bytes->empty())
        return std::nullopt;
    StoredPicture stored;
    // The pixel size is optional; when the dimensions cannot be read, the bytes are still stored.
    if (auto size = pdf::picture_size(*bytes); size.is_ok())
        stored.pixels = std::make_pair(size->width, size->height);
    // The key comes from the bytes and the guessed extension; an existing map entry under that key
    // is overwritten.
    stored.key = media::media_key_for_bytes(*bytes, picture_extension(*bytes));
    media[stored.key] = bytes.release_value();
    return stored;
}

std::vector<std::string> apply_geometry_block(
    const std::optional<GeometryBlock>& block, std::vector<PendingObject>& pending, ImportLists& lists, MediaMap& media)
{
    // With no block, a static empty block is used, so the loops below run unchanged and only the
    // images' pictures are checked.
    static const GeometryBlock no_block;
    const GeometryBlock& read = block ? *block : no_block;
    const EntryIndex index = index_entries(read);
    // Drawings listed as lacking geometry are removed from that list when the block holds their
    // item or marks it unreadable.
    if (block && !block->unreadable) {
        lists.drawings_without_geometry.erase_if([&](const std::string& id) {
            if (read.unreadable_items.count(id))
                return true;
            const GeometryEntry* entry = find_entry(index, id);
            return entry && entry->item.has_value();
        });
    }

    // Existing objects take their entry's geometry. Each image then fetches its picture, from an
    // empty entry when no id matches, which lists it as without picture unless it already has
    // media.
    for (PendingObject& object : pending) {
        const std::string& id = exporting::object_id(object.object);
        const GeometryEntry* entry = find_entry(index, id);
        if (entry)
            apply_geometry(object, *entry);
        if (auto* image = std::get_if<note::ImageObject>(&object.object))
            fetch_picture(*image, entry ? *entry : GeometryEntry {}, media, lists);
    }

    // Each entry claims its id in used_ids; an id already there, whether from earlier or a
    // duplicate entry, adds nothing.
    for (const GeometryEntry& entry : read.entries) {
        if (!lists.used_ids.insert(entry.id).second)
            continue;
        // pdf and file entries are only listed by id and are never made into objects.
        if (entry.is_pdf) {
            lists.pdf_objects.push_unique(entry.id);
            continue;
        }
        if (entry.is_file) {
            lists.files.push_unique(entry.id);
            continue;
        }
        PendingObject added;
        // With no item and no png key the entry becomes an empty text object; with a png key but
        // no item, an image sized from w/h or 300×200; with an item, a drawing holding a copy of
        // it.
        if (!entry.item && !entry.has_png_key) {
            added.object = make_text_object(entry.id, {});
            apply_geometry(added, entry);
        } else if (!entry.item) {
            note::ImageObject image;
            image.id = entry.id;
            image.width = positive_finite(entry.w) ? *entry.w : default_image_width;
            image.height = positive_finite(entry.h) ? *entry.h : default_image_height;
            if (entry.x && entry.y) {
                image.x = *entry.x, image.y = *entry.y;
                added.placed = true;
            }
            if (entry.z) {
                image.z = *entry.z;
                added.stacked = true;
            }
            fetch_picture(image, entry, media, lists);
            added.object = std::move(image);
        } else {
            note::DrawingObject drawing;
            drawing.id = entry.id;
            drawing.item = note::clone_drawing_item(*entry.item);
            added.object = std::move(drawing);
            apply_geometry(added, entry);
        }
        pending.push_back(std::move(added));
    }
    // Returns the ids whose items could not be read, in the set's iteration order.
    return { read.unreadable_items.begin(), read.unreadable_items.end() };
}

std::vector<note::CanvasObject> place_and_stack(std::vector<PendingObject> pending)
{
    // Finds the lowest bottom among placed objects, ignoring NaN bottoms.
    std::optional<double> lowest;
    for (const PendingObject& object : pending) {
        if (!object.placed)
            continue;
        double bottom = object_bottom(object.object);
        if (!std::isnan(bottom) && (!lowest || bottom > *lowest))
            lowest = bottom;
    }
    // Unplaced objects are stacked in a column at x 48, starting 24 below that bottom, or at y 48
    // when nothing is placed. For example, a placed bottom at 300 and unplaced heights 100 and 50
    // put them at y 324 and 448.
    double free_line = lowest ? *lowest + placement_gap : first_free_line;
    for (PendingObject& object : pending) {
        if (object.placed)
            continue;
        move_to(object.object, placement_x, free_line);
        free_line += object_height(object.object) + placement_gap;
    }

    // top starts at the highest z among stacked objects, or at 0 when none is stacked.
    int64_t top = 0;
    bool any_stacked = false;
    for (const PendingObject& object : pending) {
        if (object.stacked) {
            int64_t z = exporting::object_z(object.object);
            top = any_stacked ? std::max(top, z) : z;
            any_stacked = true;
        }
    }
    for (PendingObject& object : pending) {
        if (object.stacked)
            continue;
        // Unstacked objects take rising z values above top, in order, saturating at int32 max; for
        // example, stacked z values 5 and 2 give the unstacked ones 6, 7 and so on.
        top = std::min<int64_t>(top + 1, std::numeric_limits<int32_t>::max());
        std::visit([&](auto& o) { o.z = static_cast<int32_t>(top); }, object.object);
    }

    // stable_sort keeps input order among equal z values, including those saturated at the
    // maximum.
    std::stable_sort(pending.begin(), pending.end(), [](const PendingObject& a, const PendingObject& b) {
        return exporting::object_z(a.object) < exporting::object_z(b.object);
    });
    std::vector<note::CanvasObject> objects;
    objects.reserve(pending.size());
    for (PendingObject& object : pending)
        objects.push_back(std::move(object.object));
    return objects;
}

} // namespace tn::md_import
