/*
 * Turns a page number and pixel width into an index and pixel size; page_raster is shared by the
 * single PNG render and the pooled renderer.
 */
#include "src/pdf_raster/pdf_raster.h"

#include "src/platform/pdf_pages.h"

#include <algorithm>
#include <cmath>

namespace tn::exporting {

uint32_t raster_height(uint32_t width, float w, float h)
{
    // Height is width × h / w, rounded, with w below 1 taken as 1: 800 pixels across a 612 × 792
    // page gives round(1035.29) = 1035.
    float value = std::round(static_cast<float>(width) * h / std::max(w, 1.0f));
    if (std::isnan(value))
        return 1;
    value = std::max(value, 1.0f);
    // 4294967040 is the largest float below 2^32, so anything beyond it saturates to the uint32
    // maximum instead of going through an out-of-range cast.
    if (value > 4294967040.0f)
        return 4294967295u;
    return static_cast<uint32_t>(value);
}

Result<PageRaster> page_raster(const platform::PdfPages& pages, uint32_t page, uint32_t width)
{
    width = std::max(width, 1u);
    // Pages 0 and 1 both map to index 0.
    uint32_t index = page == 0 ? 0 : page - 1;
    if (index >= pages.page_count())
        return Error("pdf has no page " + std::to_string(page));
    auto [w, h] = TRY(pages.page_size(index));
    return PageRaster { index, width, raster_height(width, w, h) };
}

Result<std::string> render_pdf_page_png(std::string_view pdf, uint32_t page, uint32_t width)
{
    auto pages = TRY(platform::pdf_renderer()->open(pdf));
    PageRaster raster = TRY(page_raster(*pages, page, width));
    std::string png = TRY(pages->render_png(raster.index, raster.width, raster.height));
    if (png.empty())
        return Error("pdf page rendered empty");
    return png;
}

} // namespace tn::exporting
