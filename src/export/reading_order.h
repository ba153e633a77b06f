#pragma once

// A canvas has no reading order of its own; the Markdown export writes its
// objects top to bottom in rows, left to right within a row, groups nearby
// ink strokes of one colour into sketches, and places each item in words
// relative to the items written before it.

#include "records/note/canvas_object.h"
#include "src/export/geometry.h"
#include "src/export/geometry_block.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tn::exporting {

// Two or more strokes of one colour lying within 24 px of each other.
struct Sketch {
    std::string id; // the first stroke's
    std::string color; // the first stroke's, unchanged
    size_t count = 0;
    Rect rect;
    std::vector<size_t> members; // indices into the canvas objects, in document order
};

std::vector<Sketch> find_sketches(const std::vector<note::CanvasObject>& objects);

// A sketch (by index into the sketches) or a canvas object (by index into
// the objects).
struct ReadingItem {
    enum class Kind { Object, Sketch } kind = Kind::Object;
    size_t index = 0;
    Rect rect;
};

struct ReadingOrder {
    std::vector<Sketch> sketches;
    std::vector<ReadingItem> items;
};

ReadingOrder reading_order(const std::vector<note::CanvasObject>& objects);

// An item's own rectangle: a text window is as high as its laid-out text.
Rect item_rect(const note::CanvasObject& object);

// What a written item leaves for later phrases.
struct PlacedBox {
    std::string id;
    std::string label;
    Rect rect;
};

// "top-left", "overlaps <ref>", or "<vertical>, <horizontal>" such as
// "below t1(Intro), right-of i2".
std::string relation_phrase(const Rect& c, const std::vector<PlacedBox>& placed);
// "id(label)", or the id alone when the label is empty.
std::string box_reference(const PlacedBox& box);
// References of the placed boxes that lie at least 90 % inside the rectangle.
std::vector<std::string> enclosed_references(const Rect& s, const std::vector<PlacedBox>& placed);
// The anchors found at an arrow's tail and head, as indices into the anchors.
std::pair<std::optional<size_t>, std::optional<size_t>> connector_ends(
    double tail_x, double tail_y, double head_x, double head_y, const std::vector<AnchorBox>& anchors);

} // namespace tn::exporting
