#pragma once

// The pictures of the PDF pages one export draws, by (media key, page,
// pixel width): each rendered once, kept as the PDF stores it (deflated RGB,
// shared by every placement). Pages the export announces are rendered ahead
// on the blocking pool, by as many workers as there are cores and memory for
// a page each, at most a few pages ahead of the writer, which takes them in
// page order. Any other page is rendered on the caller's thread when asked.

#include "records/result.h"
#include "src/export/pdf/pdf_document.h"
#include "src/pdf_raster/page_renderer.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace tn::exporting {

// True once the export should stop.
using CancelCheck = std::function<bool()>;
// What a PDF export answers when it was cancelled; nothing is written.
inline constexpr const char* kExportCancelled = "Export cancelled";

class PdfRasterCache {
public:
    using Key = std::tuple<std::string, uint32_t, uint32_t>;
    using Picture = std::shared_ptr<const pdf::EncodedImage>;
    struct Request {
        Key key;
        std::string_view pdf;
    };

    PdfRasterCache();
    // Does not wait for the renders in flight: the workers own what they
    // use, a copy of each PDF they render included, and end after their page.
    ~PdfRasterCache();
    PdfRasterCache(const PdfRasterCache&) = delete;
    PdfRasterCache& operator=(const PdfRasterCache&) = delete;

    // Starts rendering these pages in the background, in the order the
    // writer will ask for them; none after `cancelled` answers true.
    void render_ahead(const std::vector<Request>& order, CancelCheck cancelled = {});
    // The page's picture (or its render error), waiting for it when it is
    // being rendered ahead. The bytes must outlive the cache. Once the export
    // is cancelled it stops waiting and answers an error.
    Result<Picture> picture(const Key& key, std::string_view pdf);
    bool cancelled() const;
    // Pages rendered or being rendered.
    size_t size() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    // Pages nobody announced, over the caller's bytes, on the caller's thread.
    PdfPageRenderer m_inline;
};

} // namespace tn::exporting
