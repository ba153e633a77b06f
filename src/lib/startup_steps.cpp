/*
 * Thin forwarders from the start-up code to the git sync, browser rendering and start-up job
 * areas; each passes on the application handle or its address.
 */
#include "src/lib/startup_steps.h"

#include "src/gitsync/pass_runner.h"
#include "src/render_export/pinned_browser.h"
#include "src/render_export/print_browser.h"
#include "src/startup/startup_jobs.h"

namespace tn::lib {

void start_git_sync(platform::AppHandle& app)
{
    gitsync::start_git_sync(app);
}

void set_render_app_handle(platform::AppHandle& app)
{
    render_export::set_render_app_handle(&app);
}

// The paths argument is not passed on.
void start_startup_jobs(platform::AppHandle& app, const state::AppState&)
{
    startup::start_startup_jobs(&app);
}

void close_kept_browser()
{
    render_export::close_kept_browser();
}

} // namespace tn::lib
