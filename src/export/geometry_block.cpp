/*
 * Builds the JSON geometry block for a Markdown export. write_geometry_block first gathers anchor
 * boxes from the whole list, then entry_of turns each object into one JSON object. Arrows look up
 * the anchors nearest their ends through nearest_box, which measures distance to the closest point
 * of each box. Groups give no entry, and objects are not filtered for collapsed folds here.
 * geometry_block_json then writes the block as one compact line.
 */
#include "src/export/geometry_block.h"

#include "records/json/writer.h"
#include "records/text/base64.h"
#include "src/export/text_layout.h"

#include <cmath>

namespace tn::exporting {

namespace {

// A two-element [x, y] array.
json::Value point_value(double x, double y)
{
    return json::Array { json::Value(x), json::Value(y) };
}

// The extent of a PDF object's laid-out pages; a sum that is not a number is
// passed over.
std::pair<double, double> pdf_extent(const note::PdfObject& pdf)
{
    // Unlike canvas_object_bounds, w and h start at 0 and are floored at 1 at the end. With no
    // pages, a NaN width becomes 1 and the height is 1.294 times the width. Two "row" pages 100
    // wide with a gap of 14 give w = 114 + 100 = 214.
    std::vector<PdfPageRect> pages = layout_pdf_pages(pdf);
    if (pages.empty()) {
        double w = std::isnan(pdf.page_width) ? 1 : std::max(pdf.page_width, 1.0);
        return { w, w * 1.294 };
    }
    double w = 0, h = 0;
    for (const PdfPageRect& page : pages) {
        if (!std::isnan(page.x + page.w))
            w = std::max(w, page.x + page.w);
        if (!std::isnan(page.y + page.h))
            h = std::max(h, page.y + page.h);
    }
    return { std::max(w, 1.0), std::max(h, 1.0) };
}

// The fields that open every entry. z is widened to int64 for the JSON number.
json::Object common(const std::string& id, double x, double y, int32_t z)
{
    json::Object entry;
    entry.set("id", json::Value(id));
    entry.set("x", json::Value(x));
    entry.set("y", json::Value(y));
    entry.set("z", json::Value(static_cast<int64_t>(z)));
    return entry;
}

// A text entry carries only its width, and "empty" only when true. A PDF lists its page numbers as
// stored, repeats included. A file's size is written as uint64. Any kind not matched here, groups
// included, gives nothing.
std::optional<json::Value> entry_of(
    const note::CanvasObject& object, const MediaBytes& media, const std::vector<AnchorBox>& boxes)
{
    if (const auto* text = std::get_if<note::TextObject>(&object)) {
        json::Object entry = common(text->id, text->x, text->y, text->z);
        if (text_is_empty(text->blocks))
            entry.set("empty", json::Value(true));
        entry.set("w", json::Value(text->width));
        return json::Value(std::move(entry));
    }
    if (const auto* image = std::get_if<note::ImageObject>(&object)) {
        json::Object entry = common(image->id, image->x, image->y, image->z);
        auto bytes = media.find(image->media);
        // A media id missing from `media` writes an empty string rather than leaving out "png".
        entry.set("png", json::Value(bytes == media.end() ? std::string() : text::base64_encode(bytes->second)));
        entry.set("w", json::Value(image->width));
        entry.set("h", json::Value(image->height));
        return json::Value(std::move(entry));
    }
    if (const auto* drawing = std::get_if<note::DrawingObject>(&object)) {
        json::Object entry = common(drawing->id, drawing->x, drawing->y, drawing->z);
        entry.set("item", note::drawing_item_to_value(drawing->item));
        if (const auto* arrow = std::get_if<note::Arrow>(&drawing->item)) {
            // The ends are the drawing's origin plus the relative points: a drawing at (100,50)
            // with tail (10,-5) gives abs_tail [110,45].
            double tx = drawing->x + arrow->tail.x, ty = drawing->y + arrow->tail.y;
            double hx = drawing->x + arrow->head.x, hy = drawing->y + arrow->head.y;
            entry.set("abs_tail", point_value(tx, ty));
            entry.set("abs_head", point_value(hx, hy));
            // "from" names the anchor within 40 of the tail and "to" the one at the head. Each key
            // is left out when no anchor is near.
            if (auto from = nearest_box_id(tx, ty, boxes))
                entry.set("from", json::Value(*from));
            if (auto to = nearest_box_id(hx, hy, boxes))
                entry.set("to", json::Value(*to));
        }
        return json::Value(std::move(entry));
    }
    if (const auto* pdf = std::get_if<note::PdfObject>(&object)) {
        json::Object entry = common(pdf->id, pdf->x, pdf->y, pdf->z);
        auto [w, h] = pdf_extent(*pdf);
        json::Array pages;
        for (uint32_t page : pdf->pages)
            pages.push_back(json::Value(page));
        entry.set("h", json::Value(h));
        entry.set("layout", json::Value(pdf->layout));
        entry.set("pages", json::Value(std::move(pages)));
        entry.set("type", json::Value("pdf"));
        entry.set("w", json::Value(w));
        return json::Value(std::move(entry));
    }
    if (const auto* file = std::get_if<note::FileObject>(&object)) {
        json::Object entry = common(file->id, file->x, file->y, file->z);
        entry.set("h", json::Value(file->height));
        entry.set("name", json::Value(file->name));
        entry.set("size", json::Value(static_cast<uint64_t>(file->size)));
        entry.set("type", json::Value("file"));
        entry.set("w", json::Value(file->width));
        return json::Value(std::move(entry));
    }
    return std::nullopt;
}

// std::clamp needs lo <= hi, which a negative size would break. A zero size passes, so a
// degenerate box can still match.
bool usable(const Rect& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h) && r.w >= 0 && r.h >= 0;
}

} // namespace

// A text window uses its laid-out height from text_object_height, not the fixed 80 of
// canvas_object_bounds.
std::optional<AnchorBox> anchor_box(const note::CanvasObject& object)
{
    if (const auto* text = std::get_if<note::TextObject>(&object))
        return AnchorBox { text->id, { text->x, text->y, text->width, text_object_height(*text) } };
    if (std::holds_alternative<note::ImageObject>(object) || std::holds_alternative<note::FileObject>(object))
        return AnchorBox { object_id(object), canvas_object_bounds(object) };
    return std::nullopt;
}

std::vector<AnchorBox> anchor_boxes(const std::vector<note::CanvasObject>& objects)
{
    std::vector<AnchorBox> boxes;
    for (const note::CanvasObject& object : objects) {
        if (auto box = anchor_box(object))
            boxes.push_back(std::move(*box));
    }
    return boxes;
}

// The distance runs to the point clamped into the box. For box (0,0,100,50), point (120,60) is
// √(20² + 10²) ≈ 22.4 away and matches. Point (130,80) is ≈ 42.4 away and does not.
std::optional<size_t> nearest_box(double px, double py, const std::vector<AnchorBox>& boxes)
{
    std::optional<size_t> taken;
    double taken_distance = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Rect& r = boxes[i].rect;
        if (!usable(r))
            continue;
        double dx = px - std::clamp(px, r.x, r.x + r.w);
        double dy = py - std::clamp(py, r.y, r.y + r.h);
        double d = std::sqrt(dx * dx + dy * dy);
        // Strict < leaves a tie to the earlier box, and the limit of 40 is inclusive.
        if (d <= 40 && (!taken || d < taken_distance)) {
            taken = i;
            taken_distance = d;
        }
    }
    return taken;
}

std::optional<std::string> nearest_box_id(double px, double py, const std::vector<AnchorBox>& boxes)
{
    if (auto index = nearest_box(px, py, boxes))
        return boxes[*index].id;
    return std::nullopt;
}

GeometryBlock write_geometry_block(const std::vector<note::CanvasObject>& objects, const MediaBytes& media)
{
    GeometryBlock block;
    // Boxes come from every object before any entry is built, so an arrow can join an object later
    // in the list.
    std::vector<AnchorBox> boxes = anchor_boxes(objects);
    for (const note::CanvasObject& object : objects) {
        if (auto entry = entry_of(object, media, boxes))
            block.objects.push_back(std::move(*entry));
    }
    return block;
}

// Keys are written in a fixed order, with v as an unsigned number. Each object entry goes out as
// already built.
std::string geometry_block_json(const GeometryBlock& block)
{
    json::Writer writer(json::Writer::Style::Compact);
    writer.begin_object();
    writer.key("v");
    writer.number(static_cast<uint64_t>(block.v));
    writer.key("defaults");
    writer.begin_object();
    writer.key("font");
    writer.string(block.defaults.font);
    writer.key("size");
    writer.number(block.defaults.size);
    writer.end_object();
    writer.key("objects");
    writer.begin_array();
    for (const json::Value& entry : block.objects)
        writer.value(entry);
    writer.end_array();
    writer.end_object();
    return writer.take();
}

} // namespace tn::exporting
