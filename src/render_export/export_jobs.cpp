#include "src/render_export/export_jobs.h"

#include <cstdlib>

namespace tn::render_export {

namespace {

constexpr const char* kTurnedOff = "tessarine-render is turned off";
// The print page bundle is not part of this build yet.
constexpr const char* kNoPrintBundle = "print bundle not built (npm run build)";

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

void cancel_export()
{
    uint64_t current = export_jobs().job_counter.load();
    if (current == 0)
        return;
    export_jobs().cancelled_job.exchange(current);
}

Result<void> render_via_browser(const std::vector<ExportItem>& items, const std::string&, const BrowserOptions&)
{
    std::scoped_lock lock(browser_job_lock());
    uint64_t job = next_job();
    if (render_turned_off())
        return Error(kTurnedOff);
    if (export_jobs().cancelled_job.load() == job)
        return Error("export cancelled");
    if (items.empty())
        return Error("no notes to export");
    return Error(kNoPrintBundle);
}

Result<void> render_area_via_browser(
    const std::vector<note::CanvasObject>&, double, double, double, double, double, const std::filesystem::path&)
{
    std::scoped_lock lock(browser_job_lock());
    // A refused picture still uses up a job number, as a PDF export does.
    (void)next_job();
    if (render_turned_off())
        return Error(kTurnedOff);
    return Error(kNoPrintBundle);
}

} // namespace tn::render_export
