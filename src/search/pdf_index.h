#pragma once

// The PDF index job: in the background, builds the search index of every
// Home root with PDF page text extracted, and reports its progress as the
// event "pdf-index". A gate lets it start at most once in 300 s and never
// twice at a time; searches and the start-up request go through it.

#include "records/home_item.h"
#include "src/platform/app_handle.h"
#include "src/state/app_paths.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tn::search {

// Every notebook and note path, groups entered at any depth, in order.
std::vector<std::string> all_home_paths(const std::vector<HomeItem>& items);

// Two passes over all_home_paths: PDFs of which a note shows at most 100
// pages first, then all. Sends "running" after the start and after each
// root, then "done". Errors of single roots are ignored. `app` may be null.
void pdf_index_job(platform::AppHandle* app, const state::AppState& paths, const std::vector<HomeItem>& items,
    std::chrono::milliseconds pause = std::chrono::milliseconds(50));
// The same with each root build handed to `build` (root, page budget).
using RootBuild = std::function<void(const std::string& root, uint64_t page_budget)>;
void pdf_index_job(platform::AppHandle* app, const std::vector<HomeItem>& items, std::chrono::milliseconds pause,
    const RootBuild& build);

class PdfIndexGate {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit PdfIndexGate(Clock clock = std::chrono::steady_clock::now);

    // Starts pdf_index_job on a thread of its own when the last attempt lies
    // 300 s or more back and no job runs; the attempt counts even when a
    // running job refuses it. Answers whether a job was started.
    bool start_if_due(platform::AppHandle* app, const state::AppState& paths, std::vector<HomeItem> items);
    bool running() const { return m_running.load(); }

private:
    Clock m_clock;
    std::mutex m_mutex;
    std::optional<std::chrono::steady_clock::time_point> m_last_attempt;
    std::atomic<bool> m_running { false };
};

// The process's one gate.
PdfIndexGate& pdf_index_gate();

// pdf_index_gate().start_if_due, answering nothing.
void start_pdf_index_if_due(platform::AppHandle* app, const state::AppState& paths, std::vector<HomeItem> items);

} // namespace tn::search
