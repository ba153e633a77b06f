#include "src/render_export/export_jobs.h"

#include <cstdlib>

namespace tn::render_export {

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
    uint64_t job = export_jobs().job_counter.fetch_add(1) + 1;
    const char* render = std::getenv("TESSARINE_RENDER");
    if (render && std::string(render) == "0")
        return Error("tessarine-render is turned off");
    if (export_jobs().cancelled_job.load() == job)
        return Error("export cancelled");
    if (items.empty())
        return Error("no notes to export");
    // The print page bundle is not part of this build yet.
    return Error("print bundle not built (npm run build)");
}

} // namespace tn::render_export
