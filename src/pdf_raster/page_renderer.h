#pragma once

// Pages of PDFs held in memory rendered as raw RGB, for an export that draws
// many pages of the same PDFs. A parsed document serves one page at a time,
// so each PDF is parsed once per thread rendering its pages at that moment,
// never once per page. The PDF bytes must outlive the renderer.

#include "records/result.h"
#include "src/platform/pdf_pages.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tn::exporting {

class PdfPageRenderer {
public:
    // The page (from 1; 0 is taken as 1) `width` pixels wide (0 is taken as
    // 1), its height by raster_height; the errors of render_pdf_page_png.
    // Several threads may call it at once.
    // `reuse`: a buffer from an earlier page, used when large enough.
    Result<platform::RgbPixels> render(
        const std::string& key, std::string_view pdf, uint32_t page, uint32_t width, platform::PageBuffer reuse = {});

private:
    std::mutex m_mutex;
    // Parsed documents not rendering at the moment, by media key.
    std::map<std::string, std::vector<std::unique_ptr<platform::PdfPages>>> m_idle;
};

} // namespace tn::exporting
