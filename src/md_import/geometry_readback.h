#pragma once

// The geometry block ("<!--tn:geometry-->" and a "tn-geo" fence holding one
// JSON line) read back: positions, sizes and stacking of the objects the
// marks announced, the drawings and pictures only the block holds, then
// placement of whatever got no position and the final stacking order.

#include "records/note/canvas_object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tn::md_import {

// Media key to bytes, as the note writer takes it.
using MediaMap = std::map<std::string, std::string>;

// One usable entry of the block's "objects".
struct GeometryEntry {
    std::string id;
    std::optional<double> x, y, w, h;
    std::optional<int32_t> z;
    std::optional<note::DrawingItem> item;
    std::optional<std::string> png;
    bool has_png_key = false;
    bool is_pdf = false;
    // An attached file: Markdown does not carry its bytes, so it is named in
    // a warning instead of coming back as an empty window.
    bool is_file = false;
};

struct GeometryBlock {
    bool unreadable = false;
    std::vector<GeometryEntry> entries;
    // Ids whose "item" did not read as a drawing.
    std::set<std::string> unreadable_items;
};

// The block after the geometry mark that ends at `mark_end`.
GeometryBlock read_geometry_block(std::string_view text, size_t mark_end);

// An object on its way into the note: placed when the block gave it x and
// y, stacked when it gave z.
struct PendingObject {
    note::CanvasObject object;
    bool placed = false;
    bool stacked = false;
};

void apply_geometry(PendingObject& pending, const GeometryEntry& entry);

struct StoredPicture {
    std::string key;
    // Pixel width and height, when the bytes read as a picture.
    std::optional<std::pair<uint32_t, uint32_t>> pixels;
};

// Base64 picture data (white space ignored) stored under its content key;
// nothing when it is empty or does not decode. Bytes that are no readable
// picture are stored all the same, without a size.
std::optional<StoredPicture> store_image_data(std::string_view base64, MediaMap& media);

// Ids in first-seen order, each once.
class IdList {
public:
    // Appends unless an equal text is there already.
    void push_unique(const std::string& id);
    void erase_if(const std::function<bool(const std::string&)>& drop);
    const std::vector<std::string>& ids() const { return m_ids; }
    bool empty() const { return m_ids.empty(); }

private:
    std::vector<std::string> m_ids;
    std::unordered_set<std::string> m_seen;
};

// What the import collected while reading the marks, and what the block
// adds to it.
struct ImportLists {
    std::unordered_set<std::string> used_ids;
    IdList drawings_without_geometry;
    IdList images_without_picture;
    IdList pdf_objects;
    IdList files;
};

// Applies a read block (or none) to the pending objects, adds the objects
// only the block holds and fills the lists. Answers the sorted unreadable
// drawing ids.
std::vector<std::string> apply_geometry_block(const std::optional<GeometryBlock>& block,
    std::vector<PendingObject>& pending, ImportLists& lists, MediaMap& media);

// Places what has no position below the rest, numbers what has no z above
// the rest, and answers the objects sorted by z (stable).
std::vector<note::CanvasObject> place_and_stack(std::vector<PendingObject> pending);

// An empty window of the import's defaults: width 480, at 0, 0.
note::TextObject make_text_object(std::string id, std::vector<note::Block> blocks);

} // namespace tn::md_import
