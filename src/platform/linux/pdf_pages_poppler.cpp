// PDF pages through poppler-glib, painted into a cairo image surface that
// is filled white first, and written out as PNG by cairo.

#include "src/platform/installed.h"
#include "src/platform/pdf_pages.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <poppler.h>

#include <cmath>
#include <mutex>

namespace tn::platform {

namespace {

// cairo refuses image surfaces larger than this on either side.
constexpr uint32_t max_surface_side = 32767;

// cairo's PNG write callback. Each chunk of encoded bytes is appended to the `std::string` passed
// as the closure, and success is always reported, so encoding never stops early here.
cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

class PopplerPages final : public PdfPages {
public:
    // Takes over one reference each to `gbytes` and `document`. `bytes` holds the PDF copy that
    // `gbytes` points into, or null when the caller lends the bytes.
    PopplerPages(std::shared_ptr<std::string> bytes, GBytes* gbytes, PopplerDocument* document)
        : m_bytes(std::move(bytes))
        , m_gbytes(gbytes)
        , m_document(document)
    {
    }
    // The document is released before the GBytes it reads from.
    ~PopplerPages() override
    {
        g_object_unref(m_document);
        g_bytes_unref(m_gbytes);
    }

    uint32_t page_count() const override
    {
        // A negative count from poppler becomes 0 pages.
        int n = poppler_document_get_n_pages(m_document);
        return n < 0 ? 0 : static_cast<uint32_t>(n);
    }

    // Page size as poppler reports it, in PDF points. The page reference is dropped before
    // returning.
    Result<std::pair<float, float>> page_size(uint32_t index) const override
    {
        PopplerPage* page = poppler_document_get_page(m_document, static_cast<int>(index));
        if (!page)
            return Error("get page");
        double w = 0, h = 0;
        poppler_page_get_size(page, &w, &h);
        g_object_unref(page);
        return std::pair { static_cast<float>(w), static_cast<float>(h) };
    }

    // Renders into a surface cairo allocates itself, then encodes it to PNG in memory via
    // `append_png`.
    Result<std::string> render_png(uint32_t index, uint32_t width, uint32_t height) const override
    {
        cairo_surface_t* surface = TRY(render_surface(index, width, height, nullptr, 0));
        std::string png;
        cairo_status_t status = cairo_surface_write_to_png_stream(surface, append_png, &png);
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS)
            return Error(std::string("encode page: ") + cairo_status_to_string(status));
        return png;
    }

    Result<RgbPixels> render_rgb(uint32_t index, uint32_t width, uint32_t height, PageBuffer reuse) const override
    {
        // Checked before the buffer size is worked out, so an oversized request allocates nothing.
        if (width > max_surface_side || height > max_surface_side)
            return Error(too_large(width, height));
        // cairo draws into our buffer, which is then packed in place from
        // 32-bit pixels to 24-bit RGB: one page buffer, no copy.
        int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, static_cast<int>(width));
        // RGB24 uses 4 bytes per pixel. For example, width 100 gives a stride of 400, and height
        // 50 needs 20000 bytes. The packed result uses the first 100*3*50 = 15000 bytes.
        size_t needed = static_cast<size_t>(stride) * height;
        // A reused buffer is taken only when it is large enough; otherwise a new buffer of
        // `needed` bytes is made.
        RgbPixels pixels { width, height, reuse.size() >= needed ? std::move(reuse) : PageBuffer(needed) };
        unsigned char* data = pixels.buffer.data();
        cairo_surface_t* surface = TRY(render_surface(index, width, height, data, stride));
        cairo_surface_destroy(surface);
        size_t out = 0;
        for (uint32_t y = 0; y < height; ++y) {
            // RGB24 keeps each pixel as a native 32-bit word with red in bits 16-23, green in 8-15
            // and blue in 0-7. Writing in place is possible because `out` advances 3 bytes per
            // pixel while reading advances 4 plus row padding, so no unread pixel is overwritten.
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t pixel = row[x];
                data[out++] = static_cast<unsigned char>(pixel >> 16);
                data[out++] = static_cast<unsigned char>(pixel >> 8);
                data[out++] = static_cast<unsigned char>(pixel);
            }
        }
        return pixels;
    }

private:
    static std::string too_large(uint32_t width, uint32_t height)
    {
        return "render page: " + std::to_string(width) + " x " + std::to_string(height)
            + " pixels is larger than a picture can be";
    }

    // The page painted on white into a new RGB24 surface, over `data` when
    // given; the caller destroys the surface.
    Result<cairo_surface_t*> render_surface(
        uint32_t index, uint32_t width, uint32_t height, unsigned char* data, int stride) const
    {
        // cairo refuses image surfaces larger than 32767 pixels on a side, so such sizes are
        // turned into a readable error here.
        if (width > max_surface_side || height > max_surface_side)
            return Error(too_large(width, height));
        PopplerPage* page = poppler_document_get_page(m_document, static_cast<int>(index));
        if (!page)
            return Error("get page");
        double w = 0, h = 0;
        poppler_page_get_size(page, &w, &h);
        // With `data`, cairo paints into the caller's buffer at its stride. Without it, cairo
        // allocates the surface.
        cairo_surface_t* surface = data
            ? cairo_image_surface_create_for_data(
                data, CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height), stride)
            : cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
        // A failed surface is still an object that must be destroyed, and the page reference must
        // also be dropped on this path.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            std::string reason = cairo_status_to_string(cairo_surface_status(surface));
            cairo_surface_destroy(surface);
            g_object_unref(page);
            return Error("render page: " + reason);
        }
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        // Maps page points onto pixels. For example, a 612 x 792 page rendered at 1224 x 1584 is
        // scaled by 2 on each axis. The `1e-6` floor keeps a zero-sized page from dividing by
        // zero.
        cairo_scale(cr, width / std::max(w, 1e-6), height / std::max(h, 1e-6));
        poppler_page_render_for_printing(page, cr);
        cairo_status_t status = cairo_status(cr);
        cairo_destroy(cr);
        g_object_unref(page);
        if (status != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return Error(std::string("render page: ") + cairo_status_to_string(status));
        }
        // Flushes pending drawing so the pixel memory can be read directly afterwards.
        cairo_surface_flush(surface);
        return surface;
    }

    // Keeps the copied PDF alive for as long as poppler reads it; null for borrowed bytes.
    std::shared_ptr<std::string> m_bytes;
    GBytes* m_gbytes;
    PopplerDocument* m_document;
};

class PopplerRenderer final : public PdfRenderer {
public:
    // Copies the PDF, so the caller's bytes may go away right after the call.
    Result<std::unique_ptr<PdfPages>> open(std::string_view pdf) const override
    {
        auto bytes = std::make_shared<std::string>(pdf);
        return open_over(bytes, *bytes);
    }

    // No copy is made: the caller must keep `pdf` alive and unchanged for the whole lifetime of
    // the returned pages.
    Result<std::unique_ptr<PdfPages>> open_borrowed(std::string_view pdf) const override
    {
        return open_over(nullptr, pdf);
    }

private:
    static Result<std::unique_ptr<PdfPages>> open_over(std::shared_ptr<std::string> bytes, std::string_view pdf)
    {
        // Documents render on several threads at once; fontconfig set up by
        // two of them at the same moment loses one half-built configuration.
        static std::once_flag fonts;
        std::call_once(fonts, [] { FcInit(); });
        // Wraps the bytes without copying them; their lifetime is governed by `bytes` or by the
        // caller.
        GBytes* gbytes = g_bytes_new_static(pdf.data(), pdf.size());
        GError* error = nullptr;
        PopplerDocument* document = poppler_document_new_from_bytes(gbytes, nullptr, &error);
        if (!document) {
            std::string reason = error ? error->message : "unknown error";
            if (error)
                g_error_free(error);
            g_bytes_unref(gbytes);
            return Error("load pdf: " + reason);
        }
        // Ownership of `gbytes` and `document` passes to `PopplerPages`.
        return std::unique_ptr<PdfPages>(new PopplerPages(std::move(bytes), gbytes, document));
    }
};

} // namespace

std::shared_ptr<PdfRenderer> poppler_pdf_renderer()
{
    // One shared renderer is created on first use and returned to every caller.
    static const auto renderer = std::make_shared<PopplerRenderer>();
    return renderer;
}

std::shared_ptr<PdfRenderer> pdf_renderer()
{
    // A renderer installed through `Installed<PdfRenderer>` takes precedence over poppler.
    if (auto installed = Installed<PdfRenderer>::get())
        return installed;
    return poppler_pdf_renderer();
}

} // namespace tn::platform
