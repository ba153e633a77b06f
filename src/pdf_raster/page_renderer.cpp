/*
 * Lends out an idle parsed document for the key from the pool, or opens one over the caller's
 * bytes. It then renders the page and returns the document to the pool whether the render
 * succeeded or not.
 */
#include "src/pdf_raster/page_renderer.h"

#include "src/pdf_raster/pdf_raster.h"

namespace tn::exporting {

Result<platform::RgbPixels> PdfPageRenderer::render(
    const std::string& key, std::string_view pdf, uint32_t page, uint32_t width, platform::PageBuffer reuse)
{
    std::unique_ptr<platform::PdfPages> document;
    {
        std::scoped_lock lock(m_mutex);
        auto& idle = m_idle[key];
        if (!idle.empty()) {
            document = std::move(idle.back());
            idle.pop_back();
        }
    }
    // Parsing happens outside the lock, so other threads keep borrowing and returning documents
    // meanwhile.
    if (!document)
        document = TRY(platform::pdf_renderer()->open_borrowed(pdf));
    PageRaster raster = TRY(page_raster(*document, page, width));
    Result<platform::RgbPixels> pixels
        = document->render_rgb(raster.index, raster.width, raster.height, std::move(reuse));
    {
        std::scoped_lock lock(m_mutex);
        m_idle[key].push_back(std::move(document));
    }
    // An empty picture becomes the same error the PNG road gives.
    if (pixels.is_ok() && pixels.value().rgb().empty())
        return Error("pdf page rendered empty");
    return pixels;
}

} // namespace tn::exporting
