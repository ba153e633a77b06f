#pragma once

// One page of a PDF in memory as a PNG of a requested pixel width; the
// height follows the page's proportions.

#include "records/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tn::exporting {

// Page counted from 1 (0 is taken as 1); width 0 is taken as 1. Errors:
// "pdf has no page N", or the failing step's name and its reason.
Result<std::string> render_pdf_page_png(std::string_view pdf, uint32_t page, uint32_t width);

// The picture height for a page of w x h points drawn `width` pixels wide.
uint32_t raster_height(uint32_t width, float w, float h);

} // namespace tn::exporting
