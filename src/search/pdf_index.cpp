/*
 * Drives the background PDF text indexing of every Home root, and the gate that limits how often
 * it starts. The job flattens the Home tree into root paths and builds each root twice, first with
 * a small page budget and then with kNoPageBudget, sending JSON progress after each build.
 * PdfIndexGate combines a mutex-guarded time of the last attempt with an atomic running flag. It
 * launches the job on a detached thread that clears the flag when the job ends.
 */
#include "src/search/pdf_index.h"

#include "src/search/search_index.h"

#include <thread>

namespace tn::search {

namespace {

constexpr auto kGatePeriod = std::chrono::seconds(300);
// In the first pass, only PDFs whose note shows at most this many distinct pages are extracted;
// the others wait for the unlimited pass.
constexpr uint64_t kFirstPassBudget = 100;

void send_progress(platform::AppHandle* app, bool finished, size_t done, size_t total)
{
    if (!app)
        return;
    // This gives, for example, {"state":"running","done":3,"total":8}.
    std::string payload = std::string("{\"state\":\"") + (finished ? "done" : "running")
        + "\",\"done\":" + std::to_string(done) + ",\"total\":" + std::to_string(total) + "}";
    app->emit_json("pdf-index", payload, platform::EventTarget::Everywhere);
}

void collect_paths(const std::vector<HomeItem>& items, std::vector<std::string>& out)
{
    for (const HomeItem& item : items) {
        // Any item that is neither a notebook nor a note is taken as a group and walked depth
        // first, so its paths appear where the group stands.
        if (const auto* notebook = std::get_if<HomeNotebook>(&item.kind))
            out.push_back(notebook->path);
        else if (const auto* note = std::get_if<HomeNote>(&item.kind))
            out.push_back(note->path);
        else
            collect_paths(std::get<HomeGroup>(item.kind).items, out);
    }
}

} // namespace

std::vector<std::string> all_home_paths(const std::vector<HomeItem>& items)
{
    std::vector<std::string> paths;
    collect_paths(items, paths);
    return paths;
}

void pdf_index_job(platform::AppHandle* app, const state::AppState& paths, const std::vector<HomeItem>& items,
    std::chrono::milliseconds pause)
{
    // The build's result is dropped, so a root that fails is passed over and the job goes on with
    // the next one.
    pdf_index_job(app, items, pause,
        [&paths](const std::string& root, uint64_t budget) { (void)refresh_search_index(paths, root, true, budget); });
}

void pdf_index_job(platform::AppHandle* app, const std::vector<HomeItem>& items, std::chrono::milliseconds pause,
    const RootBuild& build)
{
    std::vector<std::string> roots = all_home_paths(items);
    // Each root is built once per pass. With 4 roots the total is 8, and 9 "running" reports (the
    // start plus one per build) come before "done".
    const size_t total = roots.size() * 2;
    size_t done = 0;
    send_progress(app, false, done, total);
    for (uint64_t budget : { kFirstPassBudget, kNoPageBudget }) {
        for (const std::string& root : roots) {
            build(root, budget);
            send_progress(app, false, ++done, total);
            // The pause follows every build, the last one included.
            std::this_thread::sleep_for(pause);
        }
    }
    send_progress(app, true, total, total);
}

PdfIndexGate::PdfIndexGate(Clock clock)
    : m_clock(std::move(clock))
{
}

bool PdfIndexGate::start_if_due(platform::AppHandle* app, const state::AppState& paths, std::vector<HomeItem> items)
{
    {
        std::scoped_lock lock(m_mutex);
        auto now = m_clock();
        if (m_last_attempt) {
            // The cast truncates to whole seconds, so an attempt 299.9 s after the last is refused
            // and one at 300 s passes. A refused attempt returns before m_last_attempt is touched.
            auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - *m_last_attempt);
            if (elapsed < kGatePeriod)
                return false;
        }
        // The time is stored before the running check, so an attempt that a running job refuses
        // still restarts the 300 s window.
        m_last_attempt = now;
    }
    // exchange sets the flag and reports its old value in one step, so of two callers that both
    // pass the time check, only one starts a job.
    if (m_running.exchange(true))
        return false;
    try {
        // The lambda captures paths by value and moves items in, so the thread needs nothing from
        // the caller after it returns. The gate it points to is never destroyed.
        std::thread([this, app, paths, items = std::move(items)] {
            // The flag is cleared however the job ends, so a failed job
            // never keeps later ones from starting.
            try {
                pdf_index_job(app, paths, items);
            } catch (...) {
            }
            m_running.store(false);
        }).detach();
    } catch (...) {
        // Thread creation failed. The flag is released so a later attempt can start, but the time
        // window has already been restarted.
        m_running.store(false);
        return false;
    }
    return true;
}

PdfIndexGate& pdf_index_gate()
{
    // Never destroyed: a job may still run while the process ends.
    static auto* gate = new PdfIndexGate();
    return *gate;
}

void start_pdf_index_if_due(platform::AppHandle* app, const state::AppState& paths, std::vector<HomeItem> items)
{
    (void)pdf_index_gate().start_if_due(app, paths, std::move(items));
}

} // namespace tn::search
