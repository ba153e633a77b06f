#pragma once

// Reading and rendering the pages of a PDF held in memory. Errors name the
// step that failed ("load pdf: ...", "render page: ...").

#include "records/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tn::platform {

// Megabytes for one rendered page, mapped from the system and given back
// whole when freed: pages rendered one after another on several threads
// would otherwise pile up in the allocator's per-thread heaps. Not filled
// with zeros first (the renderer overwrites all of it).
class PageBuffer {
public:
    PageBuffer() = default;
    explicit PageBuffer(size_t size);
    ~PageBuffer();
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    unsigned char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    unsigned char* m_data = nullptr;
    size_t m_size = 0;
};

// Packed 8-bit RGB, rows top to bottom, no padding.
struct RgbPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    PageBuffer buffer;

    std::string_view rgb() const
    {
        return { reinterpret_cast<const char*>(buffer.data()),
            buffer.data() ? static_cast<size_t>(width) * height * 3 : 0 };
    }
};

// One open document; use it from one thread at a time.
class PdfPages {
public:
    virtual ~PdfPages() = default;
    virtual uint32_t page_count() const = 0;
    // Width and height of the page with this index (from 0), in points.
    virtual Result<std::pair<float, float>> page_size(uint32_t index) const = 0;
    // The whole page scaled to exactly width x height pixels on white, as PNG.
    virtual Result<std::string> render_png(uint32_t index, uint32_t width, uint32_t height) const = 0;
    // The same page as raw pixels, without the PNG encoding; into `reuse`
    // when it is large enough (a caller rendering page after page keeps one).
    virtual Result<RgbPixels> render_rgb(
        uint32_t index, uint32_t width, uint32_t height, PageBuffer reuse = {}) const = 0;
};

class PdfRenderer {
public:
    virtual ~PdfRenderer() = default;
    // The bytes are copied; the pages outlive the call's buffer.
    virtual Result<std::unique_ptr<PdfPages>> open(std::string_view pdf) const = 0;
    // Without the copy: the bytes must outlive the pages.
    virtual Result<std::unique_ptr<PdfPages>> open_borrowed(std::string_view pdf) const { return open(pdf); }
};

// The installed renderer, or the poppler one of platform/linux when linked.
std::shared_ptr<PdfRenderer> pdf_renderer();
std::shared_ptr<PdfRenderer> poppler_pdf_renderer();

} // namespace tn::platform
