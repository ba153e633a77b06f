#include "src/render_export/export_jobs.h"

#include "src/platform/program_file.h"
#include "src/render_export/print_browser.h"
#include "src/render_export/print_notes.h"
#include "src/render_export/road_timings.h"

#include <cstdlib>
#include <iostream>

namespace tn::render_export {

namespace {

constexpr const char* kTurnedOff = "tessarine-render is turned off";
constexpr const char* kNoPrintBundle = "print bundle not built (npm run build)";
constexpr const char* kNoBrowser = "no Chrome or Edge to print with";

bool render_turned_off()
{
    const char* render = std::getenv("TESSARINE_RENDER");
    return render && std::string(render) == "0";
}

uint64_t next_job()
{
    return export_jobs().job_counter.fetch_add(1) + 1;
}

} // namespace

ExportJobState& export_jobs()
{
    static ExportJobState state;
    return state;
}

std::mutex& browser_job_lock()
{
    static std::mutex lock;
    return lock;
}

bool current_job_cancelled()
{
    uint64_t current = export_jobs().job_counter.load();
    return current != 0 && current == export_jobs().cancelled_job.load();
}

RoadTimings& road_timings()
{
    static RoadTimings timings;
    return timings;
}

void cancel_export()
{
    uint64_t current = export_jobs().job_counter.load();
    if (current == 0)
        return;
    export_jobs().cancelled_job.exchange(current);
    // Only the browser serving the running job is named here; an idle kept one is left alone.
    // No request is sent to it: a hung browser would hold the caller, the window's thread.
    if (uint32_t pid = export_jobs().browser_pid.load())
        kill_browser_process(pid);
}

std::optional<std::filesystem::path> find_print_bundle()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates;
    if (const char* named = std::getenv("TESSARINE_PRINT_DIST"))
        candidates.emplace_back(named);
    if (auto program = platform::running_program_file(); program && program->has_parent_path()) {
        candidates.push_back(program->parent_path() / "print");
        candidates.push_back(program->parent_path() / "resources" / "print");
    }
#ifdef TN_DEV_PRINT_DIST
    // Debug builds only: a shipped program never prints through a folder of the build machine.
    candidates.emplace_back(TN_DEV_PRINT_DIST);
#endif
    for (const fs::path& folder : candidates) {
        std::error_code error;
        if (fs::is_regular_file(folder / "print.html", error))
            return folder;
    }
    return std::nullopt;
}

namespace {

// The print page's bundle and the browser that prints it; both must be here.
struct PrintTools {
    std::filesystem::path bundle;
    std::filesystem::path browser;
};

Result<PrintTools> find_print_tools()
{
    auto bundle = find_print_bundle();
    if (!bundle)
        return Error(kNoPrintBundle);
    auto browser = find_print_browser();
    if (!browser)
        return Error(kNoBrowser);
    return PrintTools { std::move(*bundle), std::move(*browser) };
}

} // namespace

void prepare_pdf_export()
{
    // A running job keeps its browser when it ends: nothing to start for the next one.
    std::unique_lock lock(browser_job_lock(), std::try_to_lock);
    if (!lock.owns_lock() || render_turned_off() || !find_print_bundle())
        return;
    if (auto browser = find_print_browser(false))
        start_print_browser_ahead(*browser);
}

Result<void> render_via_browser(
    const std::vector<ExportItem>& items, const std::string& dest, const BrowserOptions& options)
{
    std::scoped_lock lock(browser_job_lock());
    uint64_t job = next_job();
    if (render_turned_off())
        return Error(kTurnedOff);
    if (export_jobs().cancelled_job.load() == job)
        return Error("export cancelled");
    if (items.empty())
        return Error("no notes to export");
    PrintTools tools = TRY(find_print_tools());
    auto printed = print_notes_pdf(job, tools.bundle, tools.browser, items, dest, options, true);
    if (printed || export_jobs().cancelled_job.load() == job)
        return printed;
    if (printed.error().text().rfind("lecture pages: ", 0) != 0)
        return printed;
    std::cerr << "tessarine-render: " << printed.error().text() << "; printing the lecture pages as pictures"
              << std::endl;
    return print_notes_pdf(job, tools.bundle, tools.browser, items, dest, options, false);
}

Result<void> render_area_via_browser(const std::vector<note::CanvasObject>& objects, double x, double y, double w,
    double h, double dpi, const std::filesystem::path& png)
{
    std::scoped_lock lock(browser_job_lock());
    // A refused picture still uses up a job number, as a PDF export does.
    uint64_t job = next_job();
    if (render_turned_off())
        return Error(kTurnedOff);
    PrintTools tools = TRY(find_print_tools());
    return print_area_png(job, tools.bundle, tools.browser, objects, x, y, w, h, dpi, png);
}

} // namespace tn::render_export
