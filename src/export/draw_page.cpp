/*
 * Draws the canvas objects that fall on one export page, in the given order, so later objects
 * paint over earlier ones. An object is kept only when its box meets the region's rectangle, edges
 * included, and, when the region carries a slot filter, when its id is listed there. PDF objects
 * are filtered page by page against pdf_slots instead. Their pages come from the raster cache,
 * keyed by media, page and the width the rule picks. list_pdf_pictures runs the same per-page walk
 * to collect those keys in drawing order.
 */
#include "src/export/draw_page.h"

#include "src/export/draw_items.h"
#include "src/export/geometry.h"
#include "src/export/measures.h"
#include "src/export/pdf/utf8.h"
#include "src/export/text_layout.h"
#include "src/export/text_runs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>

namespace tn::exporting {

namespace {

bool blank(const std::string& text)
{
    // An empty string counts as blank.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

bool overlaps(const PageRegion& region, double x, double y, double w, double h)
{
    // Touching edges count: a box ending at y 150 meets a region whose top is 150.
    return y <= region.bottom && y + h >= region.top && x <= region.right && x + w >= region.left;
}

// A text at a canvas position (its baseline): a standard face, with system
// fonts for the characters it lacks.
void text_at(pdf::PageOps& page, const PageFrame& frame, const std::string& utf8, double x, double y, float size,
    const TextStyle& style = {})
{
    append_text(page, to_sheet(frame, x, y), size, utf8, style);
}

void fill_canvas_rect(pdf::PageOps& page, const PageFrame& frame, double x0, double y0, double x1, double y1)
{
    fill_polygon(page, { to_sheet_points(frame, { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } }) });
}

void draw_text(pdf::PageOps& page, const note::TextObject& text, const PageFrame& frame, const PageRegion& region)
{
    for (const PlacedWord& word : layout_text_words(text)) {
        // A word is kept or dropped by its baseline point alone, not by its extent.
        if (word.y < region.top || word.y > region.bottom || word.x < region.left || word.x > region.right
            || blank(word.text))
            continue;
        TextStyle style { word.family, word.bold, word.italic };
        if (word.highlight) {
            // The highlight reaches 0.85S above the baseline and 0.25S below it, with S the size
            // times 4/3, plus one unit on each side. Size 12 gives S 16, so 13.6 above and 4
            // below. It is filled before the word so that the text lies on top.
            double S = word.size * 4.0 / 3.0;
            double width = std::max(measured_text_width(word.text, style, word.size), 1.0);
            page.ops.push_back(pdf::FillColour { parse_color(word.highlight) });
            fill_canvas_rect(page, frame, word.x - 1, word.y - 0.85 * S, word.x + width + 1, word.y + 0.25 * S);
        }
        page.ops.push_back(pdf::FillColour { parse_color(word.colour) });
        text_at(page, frame, word.text, word.x, word.y, static_cast<float>(word.size * frame.scale), style);
    }
}

void draw_file(pdf::PageOps& page, const note::FileObject& file, const PageFrame& frame)
{
    // The card is drawn as a rectangle shape with border width 1 through the shared drawing path.
    note::DrawingObject card { file.id, file.x, file.y, file.z,
        note::Shape { "rect", file.width, file.height, 1.0, "#c9c3b8", std::string("#fbfaf6") }, false, {} };
    draw_drawing_item(page, card, frame);

    std::u32string name = pdf::decode_utf8(file.name);
    // The name keeps floor((width - 28) / 6.6) characters, at least 4, counted in code points so
    // that no UTF-8 sequence is cut. A 200-wide card fits 26, and a longer name shows its first 23
    // characters and three dots.
    double fit = std::floor((file.width - 28) / 6.6);
    size_t n = std::isnan(fit) || fit < 4 ? 4 : fit > 1e9 ? static_cast<size_t>(1e9) : static_cast<size_t>(fit);
    std::string shown;
    if (name.size() > n) {
        for (size_t i = 0; i < (n > 3 ? n - 3 : 0); ++i)
            pdf::append_utf8(shown, name[i]);
        shown += "...";
    } else {
        shown = file.name;
    }
    page.ops.push_back(pdf::FillColour { parse_color("#2a2722") });
    text_at(page, frame, shown, file.x + 14, file.y + 22, static_cast<float>(10.5 * frame.scale));

    std::string extension = std::filesystem::path(file.name).extension().string();
    // This is the extension without its dot, with ASCII letters uppercased; no extension gives
    // FILE.
    std::string kind = extension.size() > 1 ? extension.substr(1) : "FILE";
    for (char& c : kind) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    page.ops.push_back(pdf::FillColour { parse_color("#8a8478") });
    text_at(page, frame, kind + " \xC2\xB7 " + format_file_size(file.size), file.x + 14, file.y + 38,
        static_cast<float>(8 * frame.scale));
}

// A page of a PDF object that falls on the page being drawn.
struct PdfPicture {
    size_t index; // among the object's shown pages
    // Points into the caller's rects vector, so it is valid only during the visit.
    const PdfPageRect* rect;
    double x, y;
    PdfRasterCache::Key key;
};

// Calls visit(picture) for every shown page of the object drawn on this
// page, in layout order; answers the object's media bytes, or nothing when
// the object draws nothing at all.
template<typename Visit>
std::optional<std::string_view> each_pdf_picture(const note::PdfObject& object, const MediaBytes& media,
    const PageRegion& region, const RasterWidthRule& raster_width, const std::vector<PdfPageRect>& rects, Visit visit)
{
    Rect box = canvas_object_bounds(object);
    auto bytes = media.find(object.media);
    // Nothing is visited when the object's box misses the region or its media is absent. Otherwise
    // the bytes are answered even if no page falls on this page.
    if (!overlaps(region, box.x, box.y, box.w, box.h) || media.empty() || bytes == media.end())
        return std::nullopt;
    std::string_view pdf_bytes(bytes->second);
    for (size_t i = 0; i < rects.size(); ++i) {
        const PdfPageRect& r = rects[i];
        // With a slot filter, only pages listed under the object's id and their index are drawn.
        if (region.slots && !region.slots->pdf_slots.count({ object.id, static_cast<uint32_t>(i) }))
            continue;
        double x = box.x + r.x, y = object.y + r.y;
        if (!overlaps(region, x, y, r.w, r.h))
            continue;
        visit(PdfPicture { i, &r, x, y, { object.media, r.page, raster_width(r.w) } }, pdf_bytes);
    }
    return pdf_bytes;
}

void draw_pdf_object(pdf::PdfDocument& document, pdf::PageOps& page, const note::PdfObject& object,
    const MediaBytes& media, const PageFrame& frame, const PageRegion& region, PdfRasterCache& cache,
    const RasterWidthRule& raster_width)
{
    // Masks and number labels are drawn only for custom numbering. The numbering field decides
    // when it is set; without it, hidden numbers with at least one mask count as custom.
    bool custom = object.numbering ? *object.numbering == "custom" : object.hide_numbers && !object.masks.empty();
    std::vector<PdfPageRect> rects = layout_pdf_pages(object);
    each_pdf_picture(object, media, region, raster_width, rects, [&](const PdfPicture& at, std::string_view pdf) {
        const PdfPageRect& r = *at.rect;
        double x = at.x, y = at.y;
        Result<PdfRasterCache::Picture> picture = cache.picture(at.key, pdf);
        // A page that fails to rasterise is left out, while other pages and objects still draw.
        if (picture.is_error()) {
            // A cancelled export ends at the next page; nothing to report.
            if (!cache.cancelled())
                std::cerr << "pdf page " << r.page << " of " << object.media << ": " << picture.error().text() << "\n";
            return;
        }
        place_encoded_image(document, page, picture.release_value(), frame, x, y, r.w, r.h);
        if (!custom)
            return;
        for (const note::PdfMask& mask : object.masks) {
            if (mask.page != r.page)
                continue;
            page.ops.push_back(pdf::FillColour { parse_color(mask.color) });
            // Masks are fractions of the page rect: x 0.1 and w 0.2 on a 400-wide page cover 40 to
            // 120 from its left.
            double mx = x + mask.x * r.w, my = y + mask.y * r.h;
            fill_canvas_rect(page, frame, mx, my, mx + mask.w * r.w, my + mask.h * r.h);
        }
        // Counts among all shown pages of the object, not only those on this page, e.g. 2 / 5.
        std::string label = std::to_string(at.index + 1) + " / " + std::to_string(rects.size());
        double lw = text_width(label, FontClass::Sans, 7.5);
        // The label box sits 20 in from the page's right and 6 up from its bottom, and is lw + 8
        // wide and 14 high. Its text starts 4 in, with the baseline 4.5 above the box bottom.
        double right = x + r.w - 20, bottom = y + r.h - 6;
        page.ops.push_back(pdf::FillColour { { 0.97f, 0.97f, 0.96f } });
        fill_canvas_rect(page, frame, right - lw - 8, bottom - 14, right, bottom);
        page.ops.push_back(pdf::FillColour { { 0.3f, 0.27f, 0.25f } });
        text_at(page, frame, label, right - lw - 8 + 4, bottom - 4.5, static_cast<float>(7.5 * frame.scale));
    });
}

} // namespace

void draw_export_page(pdf::PdfDocument& document, pdf::PageOps& page,
    const std::vector<const note::CanvasObject*>& objects, const MediaBytes& media, const PageFrame& frame,
    const PageRegion& region, PdfRasterCache& cache, const RasterWidthRule& raster_width)
{
    // Objects of kinds not handled below draw nothing.
    for (const note::CanvasObject* object : objects) {
        if (const auto* pdf = std::get_if<note::PdfObject>(object)) {
            draw_pdf_object(document, page, *pdf, media, frame, region, cache, raster_width);
            continue;
        }
        if (region.slots && !region.slots->ids.count(object_id(*object)))
            continue;
        if (const auto* text = std::get_if<note::TextObject>(object)) {
            draw_text(page, *text, frame, region);
        } else if (const auto* image = std::get_if<note::ImageObject>(object)) {
            auto bytes = media.find(image->media);
            if (bytes == media.end() || !overlaps(region, image->x, image->y, image->width, image->height))
                continue;
            (void)place_image(document, page, bytes->second, frame, image->x, image->y, image->width, image->height);
        } else if (const auto* drawing = std::get_if<note::DrawingObject>(object)) {
            // Drawings are tested against their computed bounds rather than stored size fields.
            Rect box = canvas_object_bounds(*object);
            if (overlaps(region, box.x, box.y, box.w, box.h))
                draw_drawing_item(page, *drawing, frame);
        } else if (const auto* file = std::get_if<note::FileObject>(object)) {
            if (overlaps(region, file->x, file->y, file->width, file->height))
                draw_file(page, *file, frame);
        }
    }
}

void list_pdf_pictures(const std::vector<const note::CanvasObject*>& objects, const MediaBytes& media,
    const PageRegion& region, const RasterWidthRule& raster_width, std::vector<PdfRasterCache::Request>& out)
{
    for (const note::CanvasObject* object : objects) {
        const auto* pdf = std::get_if<note::PdfObject>(object);
        if (!pdf)
            continue;
        std::vector<PdfPageRect> rects = layout_pdf_pages(*pdf);
        each_pdf_picture(*pdf, media, region, raster_width, rects, [&](const PdfPicture& at, std::string_view bytes) {
            // The views point into media, which must outlive the requests.
            out.push_back({ at.key, bytes });
        });
    }
}

} // namespace tn::exporting
