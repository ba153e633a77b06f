#pragma once

// The machine-readable tail of a Markdown export: one compact JSON line with
// every non-group object's id, position, stacking order and size, plus what
// the Markdown import needs to rebuild it (drawing items, picture bytes as
// base64, PDF pages, attachment names, the objects an arrow joins). Also the
// anchors an arrow end can attach to, shared with the Markdown writer.

#include "records/json/value.h"
#include "records/note/canvas_object.h"
#include "src/export/draw_page.h"
#include "src/export/geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace tn::exporting {

// An object an arrow can connect: text windows, images and files.
struct AnchorBox {
    std::string id;
    Rect rect;
};

// A text window's box is its width by its laid-out height; an image's or a
// file's is its bounds; nothing for any other kind.
std::optional<AnchorBox> anchor_box(const note::CanvasObject& object);
std::vector<AnchorBox> anchor_boxes(const std::vector<note::CanvasObject>& objects);

// The box nearest to the point, the distance measured to the box's nearest
// point (0 inside), when at most 40; the earlier box wins a tie. Boxes with
// a position or size that is not a number, or a negative size, are passed over.
std::optional<size_t> nearest_box(double px, double py, const std::vector<AnchorBox>& boxes);
std::optional<std::string> nearest_box_id(double px, double py, const std::vector<AnchorBox>& boxes);

struct FontSpec {
    std::string font = "Segoe UI";
    double size = 11.0;
};

struct GeometryBlock {
    uint32_t v = 1;
    FontSpec defaults;
    std::vector<json::Value> objects;
};

GeometryBlock write_geometry_block(const std::vector<note::CanvasObject>& objects, const MediaBytes& media);

// The block's JSON line: "v", "defaults", "objects" in that order, no spaces.
std::string geometry_block_json(const GeometryBlock& block);

} // namespace tn::exporting
