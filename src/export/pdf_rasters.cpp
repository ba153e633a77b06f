#include "src/export/pdf_rasters.h"

#include "src/export/pdf/deflate.h"
#include "src/runtime/runtime.h"

#include <algorithm>
#include <thread>

namespace tn::exporting {

namespace {

// Raw page pixels the workers may hold at once; each holds one page.
constexpr uint64_t kPixelBudget = 192ull << 20;
// Rendered pages the workers may finish ahead of the writer, per worker.
constexpr size_t kAheadPerWorker = 2;

size_t worker_count(const std::vector<PdfRasterCache::Request>& order)
{
    uint64_t widest = 1;
    for (const PdfRasterCache::Request& request : order)
        widest = std::max<uint64_t>(widest, std::get<2>(request.key));
    // A rendered page is 4 bytes a pixel; pages are rarely taller than
    // one and a half times their width.
    uint64_t page_bytes = widest * widest * 6;
    size_t by_memory = static_cast<size_t>(std::max<uint64_t>(1, kPixelBudget / page_bytes));
    size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min({ cores, by_memory, order.size() });
}

} // namespace

PdfRasterCache::~PdfRasterCache()
{
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_workers == 0; });
}

void PdfRasterCache::render_ahead(std::vector<Request> order, CancelCheck cancelled)
{
    size_t workers = worker_count(order);
    {
        std::scoped_lock lock(m_mutex);
        m_order = std::move(order);
        m_cancelled = std::move(cancelled);
        m_next = 0;
        m_window = workers * kAheadPerWorker;
        m_workers += workers;
    }
    for (size_t i = 0; i < workers; ++i)
        runtime::Runtime::process().spawn([this] { work(); });
}

void PdfRasterCache::work()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [&] { return m_stopping || m_next >= m_order.size() || m_next < m_taken + m_window; });
        if (m_stopping || m_next >= m_order.size() || (m_cancelled && m_cancelled()))
            break;
        const Request& request = m_order[m_next++];
        auto [slot, added] = m_slots.try_emplace(request.key);
        if (!added)
            continue; // the writer, or an earlier request, has it
        lock.unlock();
        Result<Picture> result = render(request.key, request.pdf);
        lock.lock();
        slot->second.result.emplace(std::move(result));
        slot->second.ready = true;
        m_changed.notify_all();
    }
    --m_workers;
    m_changed.notify_all();
}

Result<PdfRasterCache::Picture> PdfRasterCache::render(const Key& key, std::string_view pdf)
{
    auto [media, page, width] = key;
    platform::RgbPixels pixels = TRY(m_renderer.render(media, pdf, page, width));
    auto picture = std::make_shared<pdf::EncodedImage>();
    picture->width = pixels.width;
    picture->height = pixels.height;
    picture->rgb = pdf::deflate_bytes(pixels.rgb());
    return Picture(std::move(picture));
}

Result<PdfRasterCache::Picture> PdfRasterCache::picture(const Key& key, std::string_view pdf)
{
    std::unique_lock lock(m_mutex);
    auto [slot, added] = m_slots.try_emplace(key);
    if (!slot->second.taken) {
        // The writer moved on: the workers may render one page further.
        slot->second.taken = true;
        ++m_taken;
        m_changed.notify_all();
    }
    if (added) {
        lock.unlock();
        Result<Picture> result = render(key, pdf);
        lock.lock();
        slot->second.result.emplace(std::move(result));
        slot->second.ready = true;
        m_changed.notify_all();
    }
    m_changed.wait(lock, [&] { return slot->second.ready; });
    return *slot->second.result;
}

size_t PdfRasterCache::size() const
{
    std::scoped_lock lock(m_mutex);
    return m_slots.size();
}

} // namespace tn::exporting
