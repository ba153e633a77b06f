#pragma once

// One page of a PDF in memory as a PNG of a requested pixel width; the
// height follows the page's proportions.

#include "records/result.h"
#include "src/platform/pdf_pages.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tn::exporting {

// Page counted from 1 (0 is taken as 1); width 0 is taken as 1. Errors:
// "pdf has no page N", or the failing step's name and its reason.
Result<std::string> render_pdf_page_png(std::string_view pdf, uint32_t page, uint32_t width);

// Where and how large a page is rendered: its index (from 0) and its
// pixel size. "pdf has no page N" for a page beyond the document's.
struct PageRaster {
    uint32_t index = 0;
    uint32_t width = 1;
    uint32_t height = 1;
};
Result<PageRaster> page_raster(const platform::PdfPages& pages, uint32_t page, uint32_t width);

// The picture height for a page of w x h points drawn `width` pixels wide.
uint32_t raster_height(uint32_t width, float w, float h);

} // namespace tn::exporting
