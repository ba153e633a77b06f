/*
 * Works out where export content sits on a note's canvas: PDF page layout, the ids hidden by
 * collapsed groups, each object's box, the box around all visible content, PDF page spans and the
 * z-ordered draw list. canvas_object_bounds picks a case per object kind. Drawings go through
 * drawing_bounds and stroke_bounds, and PDF objects through layout_pdf_pages. content_bounds,
 * pdf_page_spans and drawing_order each call hidden_object_ids on the same list first and skip
 * those ids. No state is kept between calls.
 */
#include "src/export/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace tn::exporting {

namespace {

// NaN and anything below 1 become 1, so a size passed through is at least 1: 0.3 gives 1 and 5
// stays 5. Infinity passes through unchanged.
double at_least_1(double v)
{
    return std::isnan(v) || v < 1 ? 1 : v;
}

// True for an empty string, since all_of over nothing holds. The unsigned char parameter keeps
// isspace defined for bytes above 127.
bool blank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// Running min and max that start at +inf and -inf, so the first point sets both. A NaN coordinate
// is skipped on its own axis, yet `any` is still set, so an axis fed only NaN keeps its infinite
// start values.
struct Extent {
    double min_x = std::numeric_limits<double>::infinity();
    double min_y = std::numeric_limits<double>::infinity();
    double max_x = -std::numeric_limits<double>::infinity();
    double max_y = -std::numeric_limits<double>::infinity();
    bool any = false;
    void add(double x, double y)
    {
        if (!std::isnan(x)) {
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
        }
        if (!std::isnan(y)) {
            min_y = std::min(min_y, y);
            max_y = std::max(max_y, y);
        }
        any = true;
    }
};

// Stroke points are relative to the object's origin, and the flat list and every part feed one
// extent. With no points at all the result is a 1 x 1 box at the origin.
Rect stroke_bounds(const note::DrawingObject& object, const note::Stroke& stroke)
{
    Extent extent;
    for (const note::Point& p : stroke.points)
        extent.add(p.x, p.y);
    for (const note::PointList& part : stroke.parts) {
        for (const note::Point& p : part)
            extent.add(p.x, p.y);
    }
    if (!extent.any)
        return { object.x, object.y, 1, 1 };
    // The pen's width pads the box, half on each side, so the drawn line's thickness lies inside
    // it.
    double pad = stroke.width;
    if (!stroke.pressure.empty()) {
        double p = 0.5;
        for (double v : stroke.pressure) {
            if (!std::isnan(v))
                p = std::max(p, v);
        }
        // p starts at 0.5 and is capped at 1, so the factor lies in [1, 1.5]. Width 4 with
        // pressures {0.2, 0.8} gives p 0.8 and pad 1.3 * 4 = 5.2, adding 2.6 on each side.
        pad = (std::min(p, 1.0) + 0.5) * stroke.width;
    }
    return { object.x + extent.min_x - pad / 2, object.y + extent.min_y - pad / 2,
        at_least_1(extent.max_x - extent.min_x + pad), at_least_1(extent.max_y - extent.min_y + pad) };
}

// A shape is its origin with w and h floored at 1. Any item that is neither stroke nor shape is
// read as an Arrow by std::get, which throws bad_variant_access for another type. The arrow's
// extent covers tail, head, both control points and the shaft, with no padding.
Rect drawing_bounds(const note::DrawingObject& object)
{
    if (const auto* stroke = std::get_if<note::Stroke>(&object.item))
        return stroke_bounds(object, *stroke);
    if (const auto* shape = std::get_if<note::Shape>(&object.item))
        return { object.x, object.y, at_least_1(shape->w), at_least_1(shape->h) };
    const auto& arrow = std::get<note::Arrow>(object.item);
    Extent extent;
    for (const note::Point& p : { arrow.tail, arrow.head, arrow.c1, arrow.c2 })
        extent.add(p.x, p.y);
    for (const note::Point& p : arrow.shaft)
        extent.add(p.x, p.y);
    return { object.x + extent.min_x, object.y + extent.min_y, at_least_1(extent.max_x - extent.min_x),
        at_least_1(extent.max_y - extent.min_y) };
}

} // namespace

// Each page is `width` wide and aspect * width tall, with aspect 1.294 when the value is missing
// or not positive. The layout string picks the cell. Any other string gives one column with page n
// on row n. "row" puts every page on row 0. "pair-odd" pairs pages 0/1, 2/3. "pair-even" puts page
// 0 alone in column 1, then 1/2 on row 1. Width 100 with "pair-even" gives page 0 at x 114, page 1
// at y 129.4 + 14 = 143.4.
std::vector<PdfPageRect> layout_pdf_pages(const note::PdfObject& object)
{
    double width = at_least_1(object.page_width);
    // A gap that is NaN or infinite falls back to 14.
    double gap = std::isfinite(object.gap) ? object.gap : 14;
    struct Cell {
        int64_t column;
        int64_t row;
        double h;
    };
    std::vector<Cell> cells;
    // std::map keeps rows in ascending order, so tops build from top to bottom. Only rows that
    // hold a page get a top, so a skipped row number adds no gap.
    std::map<int64_t, double> row_heights;
    for (size_t i = 0; i < object.pages.size(); ++i) {
        double aspect = 1.294;
        if (i < object.aspects.size() && object.aspects[i] > 0)
            aspect = object.aspects[i];
        int64_t n = static_cast<int64_t>(i);
        int64_t column = 0, row = n;
        if (object.layout == "row") {
            column = n;
            row = 0;
        } else if (object.layout == "pair-odd") {
            column = n % 2;
            row = n / 2;
        } else if (object.layout == "pair-even") {
            column = (n + 1) % 2;
            row = (n + 1) / 2;
        }
        double h = aspect * width;
        cells.push_back({ column, row, h });
        // A row's height is its tallest page.
        auto [it, inserted] = row_heights.emplace(row, h);
        if (!inserted)
            it->second = std::max(it->second, h);
    }
    std::map<int64_t, double> row_tops;
    double top = 0;
    bool first = true;
    double previous_height = 0;
    // The first row sits at 0. Each later row starts below the previous row's height plus one gap.
    for (const auto& [row, height] : row_heights) {
        if (!first)
            top += previous_height + gap;
        row_tops[row] = top;
        previous_height = height;
        first = false;
    }
    std::vector<PdfPageRect> rects;
    for (size_t i = 0; i < cells.size(); ++i) {
        // Every cell's row was put in row_heights, so row_tops always has it. Columns step by
        // width + gap, and the page number comes from pages[i].
        rects.push_back({ static_cast<double>(cells[i].column) * (width + gap), row_tops[cells[i].row], width,
            cells[i].h, object.pages[i] });
    }
    return rects;
}

// Only the direct children listed by a collapsed group are hidden. The group itself stays visible,
// and a grandchild is hidden only when its own group is collapsed too.
std::set<std::string> hidden_object_ids(const std::vector<note::CanvasObject>& objects)
{
    std::set<std::string> hidden;
    for (const note::CanvasObject& object : objects) {
        if (const auto* group = std::get_if<note::GroupObject>(&object); group && group->collapsed)
            hidden.insert(group->children.begin(), group->children.end());
    }
    return hidden;
}

const std::string& object_id(const note::CanvasObject& object)
{
    // Every object kind must have id, x, y and z members for these visits to compile.
    return std::visit([](const auto& o) -> const std::string& { return o.id; }, object);
}
double object_x(const note::CanvasObject& object)
{
    return std::visit([](const auto& o) { return o.x; }, object);
}
double object_y(const note::CanvasObject& object)
{
    return std::visit([](const auto& o) { return o.y; }, object);
}
int32_t object_z(const note::CanvasObject& object)
{
    return std::visit([](const auto& o) { return o.z; }, object);
}

// A text window's height is a fixed 80. Images and files use their stored size unfloored. A group
// uses min_height or 64. A PDF spans from its origin to the furthest laid-out page edge. Every
// other kind is a drawing.
Rect canvas_object_bounds(const note::CanvasObject& object)
{
    if (const auto* text = std::get_if<note::TextObject>(&object))
        return { text->x, text->y, text->width, 80 };
    if (const auto* image = std::get_if<note::ImageObject>(&object))
        return { image->x, image->y, image->width, image->height };
    if (const auto* file = std::get_if<note::FileObject>(&object))
        return { file->x, file->y, file->width, file->height };
    if (const auto* group = std::get_if<note::GroupObject>(&object))
        return { group->x, group->y, group->width, group->min_height.value_or(64) };
    if (const auto* pdf = std::get_if<note::PdfObject>(&object)) {
        std::vector<PdfPageRect> rects = layout_pdf_pages(*pdf);
        if (rects.empty()) {
            double w = at_least_1(pdf->page_width);
            // With no pages, one page of the default aspect is assumed.
            return { pdf->x, pdf->y, w, 1.294 * w };
        }
        // Page rects are relative to the object, so the furthest right and bottom edges serve
        // directly as width and height.
        double right = -std::numeric_limits<double>::infinity(), bottom = right;
        for (const PdfPageRect& r : rects) {
            right = std::max(right, r.x + r.w);
            bottom = std::max(bottom, r.y + r.h);
        }
        return { pdf->x, pdf->y, at_least_1(right), at_least_1(bottom) };
    }
    return drawing_bounds(std::get<note::DrawingObject>(object));
}

// A paragraph with no runs counts as blank. The loop returns false at the first paragraph,
// top-level or inside a table cell, that has a non-blank run. An empty block list is empty. A
// block that is neither paragraph nor table makes std::get throw.
bool text_is_empty(const std::vector<note::Block>& blocks)
{
    auto paragraph_blank = [](const note::Paragraph& p) {
        return std::all_of(p.runs.begin(), p.runs.end(), [](const note::Run& r) { return blank(r.text); });
    };
    for (const note::Block& block : blocks) {
        if (const auto* p = std::get_if<note::Paragraph>(&block)) {
            if (!paragraph_blank(*p))
                return false;
            continue;
        }
        for (const note::TableRow& row : std::get<note::TableBlock>(block).rows) {
            for (const note::TableCell& cell : row.cells) {
                for (const note::Paragraph& p : cell.blocks) {
                    if (!paragraph_blank(p))
                        return false;
                }
            }
        }
    }
    return true;
}

// Reads the readable object list. Hidden ids and blank text windows are skipped, and a collapsed
// group counts as 28 x 28 at its origin instead of its full box. Boxes (0,0,10,10) and (20,-5,5,5)
// give left 0, top -5, right 25 and bottom 10, so the result is {0,-5,25,15}.
std::optional<Rect> content_bounds(const note::NoteDocument& document)
{
    const auto& objects = document.canvas.objects.readable;
    std::set<std::string> hidden = hidden_object_ids(objects);
    double left = std::numeric_limits<double>::infinity(), top = left;
    double right = -left, bottom = -left;
    bool any = false;
    for (const note::CanvasObject& object : objects) {
        if (hidden.count(object_id(object)))
            continue;
        if (const auto* text = std::get_if<note::TextObject>(&object); text && text_is_empty(text->blocks))
            continue;
        Rect box;
        if (const auto* group = std::get_if<note::GroupObject>(&object); group && group->collapsed)
            box = { group->x, group->y, 28, 28 };
        else
            box = canvas_object_bounds(object);
        // Checking x + w and y + h also drops a box whose width or height is NaN or infinite.
        if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.x + box.w)
            || !std::isfinite(box.y + box.h))
            continue;
        left = std::min(left, box.x);
        top = std::min(top, box.y);
        right = std::max(right, box.x + box.w);
        bottom = std::max(bottom, box.y + box.h);
        any = true;
    }
    // Every object was hidden, blank or not finite.
    if (!any)
        return std::nullopt;
    return Rect { left, top, right - left, bottom - top };
}

std::vector<std::pair<double, double>> pdf_page_spans(const std::vector<note::CanvasObject>& objects)
{
    std::set<std::string> hidden = hidden_object_ids(objects);
    std::vector<std::pair<double, double>> spans;
    for (const note::CanvasObject& object : objects) {
        const auto* pdf = std::get_if<note::PdfObject>(&object);
        if (!pdf || hidden.count(pdf->id))
            continue;
        for (const PdfPageRect& r : layout_pdf_pages(*pdf))
            spans.emplace_back(pdf->y + r.y, r.h);
    }
    return spans;
}

std::vector<const note::CanvasObject*> drawing_order(const std::vector<note::CanvasObject>& objects)
{
    std::set<std::string> hidden = hidden_object_ids(objects);
    std::vector<const note::CanvasObject*> order;
    for (const note::CanvasObject& object : objects) {
        if (!hidden.count(object_id(object)))
            order.push_back(&object);
    }
    // stable_sort keeps list order among equal z. The pointers refer into `objects` and stay valid
    // only while that vector lives unchanged.
    std::stable_sort(order.begin(), order.end(),
        [](const note::CanvasObject* a, const note::CanvasObject* b) { return object_z(*a) < object_z(*b); });
    return order;
}

} // namespace tn::exporting
