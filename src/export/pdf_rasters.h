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

class PdfRasterCache {
public:
    using Key = std::tuple<std::string, uint32_t, uint32_t>;
    using Picture = std::shared_ptr<const pdf::EncodedImage>;
    struct Request {
        Key key;
        std::string_view pdf; // must outlive the cache
    };

    PdfRasterCache() = default;
    // Waits for the renders in flight (at most one page per worker).
    ~PdfRasterCache();
    PdfRasterCache(const PdfRasterCache&) = delete;
    PdfRasterCache& operator=(const PdfRasterCache&) = delete;

    // Starts rendering these pages in the background, in the order the
    // writer will ask for them; none after `cancelled` answers true.
    void render_ahead(std::vector<Request> order, CancelCheck cancelled = {});
    // The page's picture (or its render error), waiting for it when it is
    // being rendered ahead.
    Result<Picture> picture(const Key& key, std::string_view pdf);
    // Pages rendered or being rendered.
    size_t size() const;

private:
    struct Slot {
        bool ready = false;
        bool taken = false; // asked for by the writer
        std::optional<Result<Picture>> result;
    };
    Result<Picture> render(const Key& key, std::string_view pdf);
    void work();

    PdfPageRenderer m_renderer;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<Key, Slot> m_slots;
    std::vector<Request> m_order;
    CancelCheck m_cancelled;
    size_t m_next = 0; // the next of m_order a worker takes
    size_t m_taken = 0; // distinct pages the writer asked for
    size_t m_window = 0;
    size_t m_workers = 0; // running
    bool m_stopping = false;
};

} // namespace tn::exporting
