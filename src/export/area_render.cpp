/*
 * Renders a rectangle of canvas objects to a PNG. It draws the rectangle as a one-page PDF the
 * size of the area, then rasterises that page at the wanted pixel width. The picture is resized
 * only when the rasteriser's width differs from the one asked for. pixel_count turns a scaled
 * length into a pixel count that fits in uint32.
 */
#include "src/export/area_render.h"

#include "src/export/geometry.h"
#include "src/export/measures.h"
#include "src/export/pdf/images.h"
#include "src/pdf_raster/pdf_raster.h"

#include <cmath>

namespace tn::exporting {

namespace {

uint32_t pixel_count(double value)
{
    double rounded = std::round(value);
    if (!(rounded >= 1))
        return 1;
    if (rounded > 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(rounded);
}

} // namespace

Result<AreaPicture> render_area_native(const std::vector<note::CanvasObject>& objects, const MediaBytes& media,
    double x, double y, double w, double h, double scale)
{
    // Negated tests also reject NaN, which fails every comparison.
    if (!(w > 0) || !(h > 0) || !(scale > 0))
        return Error("empty area");
    pdf::PdfDocument document("Tessarine area");
    float width_mm = static_cast<float>(w * mm_per_px), height_mm = static_cast<float>(h * mm_per_px);
    pdf::PageOps page { {}, document.multiply_state(), width_mm, height_mm };
    float pw = width_mm * pt_per_mm, ph = height_mm * pt_per_mm;
    page.ops.push_back(pdf::SaveState {});
    // Clips to the page rectangle in points, so objects that reach past the area are cut at its
    // edges.
    page.ops.push_back(pdf::ClipPath { { { 0, ph }, { pw, ph }, { pw, 0 }, { 0, 0 } } });
    PdfRasterCache cache;
    draw_export_page(document, page, drawing_order(objects), media, PageFrame { x, y, 1, h, -40, -40 },
        PageRegion { y, y + h, x, x + w, nullptr }, cache, [scale](double pw) { return area_raster_width(pw, scale); });
    page.ops.push_back(pdf::RestoreState {});
    document.add_page(page);

    // With w 300 and scale 2, the page is rasterised 600 pixels wide.
    uint32_t tw = pixel_count(w * scale);
    std::string png = TRY(render_pdf_page_png(document.serialise(), 1, tw));
    pdf::PixelSize size = TRY(pdf::picture_size(png));
    // When the width matches, the rasteriser's own height is kept; otherwise both sides are forced
    // to the scaled size.
    if (size.width == tw)
        return AreaPicture { std::move(png), size.width, size.height };
    uint32_t th = pixel_count(h * scale);
    std::string resized = TRY(pdf::resize_to_png(png, tw, th));
    return AreaPicture { std::move(resized), tw, th };
}

} // namespace tn::exporting
