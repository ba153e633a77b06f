#include "src/export/pdf_rasters.h"

#include "src/export/pdf/deflate.h"
#include "src/runtime/runtime.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

namespace tn::exporting {

namespace {

// Raw page pixels the workers may hold at once; each holds one page.
constexpr uint64_t kPixelBudget = 192ull << 20;
// Rendered pages the workers may finish ahead of the writer, per worker.
constexpr size_t kAheadPerWorker = 2;
// How often a writer waiting for a page looks whether the export was cancelled.
constexpr auto kCancelPoll = std::chrono::milliseconds(50);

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

// Buffers a worker keeps from page to page.
struct Scratch {
    platform::PageBuffer pixels;
    platform::PageBuffer deflated;
};

Result<PdfRasterCache::Picture> render_picture(
    PdfPageRenderer& renderer, const PdfRasterCache::Key& key, std::string_view pdf, Scratch& scratch)
{
    auto [media, page, width] = key;
    platform::RgbPixels pixels = TRY(renderer.render(media, pdf, page, width, std::move(scratch.pixels)));
    auto picture = std::make_shared<pdf::EncodedImage>();
    picture->width = pixels.width;
    picture->height = pixels.height;
    picture->rgb = pdf::deflate_bytes(pixels.rgb(), scratch.deflated);
    scratch.pixels = std::move(pixels.buffer);
    return PdfRasterCache::Picture(std::move(picture));
}

} // namespace

struct PdfRasterCache::State {
    struct Slot {
        bool ready = false;
        std::optional<Result<Picture>> result;
    };
    struct Announced {
        Key key;
        std::shared_ptr<const std::string> pdf;
    };

    // Its documents read the copies in `pdfs`, which live as long as it.
    std::map<std::string, std::shared_ptr<const std::string>> pdfs;
    PdfPageRenderer renderer;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<Key, Slot> slots;
    std::vector<Announced> order;
    std::set<Key> announced;
    std::set<Key> asked; // by the writer
    CancelCheck cancelled;
    size_t next = 0; // the next of `order` a worker takes
    size_t taken = 0; // distinct pages the writer asked for
    size_t window = 0;
    bool stopping = false;

    bool is_cancelled() const { return stopping || (cancelled && cancelled()); }

    static void work(const std::shared_ptr<State>& state)
    {
        Scratch scratch;
        std::unique_lock lock(state->mutex);
        while (true) {
            state->changed.wait(lock, [&] {
                return state->stopping || state->next >= state->order.size()
                    || state->next < state->taken + state->window;
            });
            if (state->next >= state->order.size() || state->is_cancelled())
                break;
            const Announced& request = state->order[state->next++];
            auto [slot, added] = state->slots.try_emplace(request.key);
            if (!added)
                continue; // the writer, or an earlier request, has it
            lock.unlock();
            // The writer waits for this page: it gets an answer whatever happens.
            std::optional<Result<Picture>> result;
            try {
                result.emplace(render_picture(state->renderer, request.key, *request.pdf, scratch));
            } catch (const std::exception& error) {
                result.emplace(Error(std::string("render page: ") + error.what()));
            }
            lock.lock();
            slot->second.result = std::move(result);
            slot->second.ready = true;
            state->changed.notify_all();
        }
    }
};

PdfRasterCache::PdfRasterCache()
    : m_state(std::make_shared<State>())
{
}

PdfRasterCache::~PdfRasterCache()
{
    std::scoped_lock lock(m_state->mutex);
    m_state->stopping = true;
    m_state->changed.notify_all();
}

void PdfRasterCache::render_ahead(const std::vector<Request>& order, CancelCheck cancelled)
{
    size_t workers = worker_count(order);
    {
        std::scoped_lock lock(m_state->mutex);
        for (const Request& request : order) {
            auto& copy = m_state->pdfs[std::get<0>(request.key)];
            if (!copy)
                copy = std::make_shared<const std::string>(request.pdf);
            m_state->order.push_back({ request.key, copy });
            m_state->announced.insert(request.key);
        }
        m_state->cancelled = std::move(cancelled);
        m_state->window = workers * kAheadPerWorker;
    }
    for (size_t i = 0; i < workers; ++i)
        runtime::Runtime::process().spawn([state = m_state] { State::work(state); });
}

Result<PdfRasterCache::Picture> PdfRasterCache::picture(const Key& key, std::string_view pdf)
{
    std::unique_lock lock(m_state->mutex);
    if (m_state->asked.insert(key).second) {
        // The writer moved on: the workers may render one page further.
        ++m_state->taken;
        m_state->changed.notify_all();
    }
    // An announced page is left to the workers, so that a cancel never
    // waits for a page the writer renders itself.
    if (!m_state->announced.count(key)) {
        auto [slot, added] = m_state->slots.try_emplace(key);
        if (added) {
            lock.unlock();
            Scratch scratch;
            Result<Picture> result = render_picture(m_inline, key, pdf, scratch);
            lock.lock();
            slot->second.result.emplace(std::move(result));
            slot->second.ready = true;
            m_state->changed.notify_all();
        }
    }
    while (true) {
        auto slot = m_state->slots.find(key);
        if (slot != m_state->slots.end() && slot->second.ready)
            return *slot->second.result;
        if (m_state->is_cancelled())
            return Error(kExportCancelled);
        m_state->changed.wait_for(lock, kCancelPoll);
    }
}

bool PdfRasterCache::cancelled() const
{
    std::scoped_lock lock(m_state->mutex);
    return m_state->is_cancelled();
}

size_t PdfRasterCache::size() const
{
    std::scoped_lock lock(m_state->mutex);
    return m_state->slots.size();
}

} // namespace tn::exporting
