// Commands the shell answers itself.

#include "src/capture/screen_region.h"
#include "src/capture/view_region.h"
#include "src/chat_model/bridge.h"
#include "src/commands/blocking_pool.h"
#include "src/commands/registry.h"
#include "src/commands/shell/save_jobs.h"
#include "src/commands/shell/shell_flags.h"
#include "src/gnotebook/cancel_flag.h"
#include "src/render_export/print_browser.h"
#include "src/shell_open/file_association.h"

#include <cstdio>
#include <unistd.h>

namespace tn::commands {

namespace {

Result<json::Value> is_force_quit(CommandContext&)
{
    return json::Value(force_quit_flag().load());
}

Result<json::Value> show_exit_tray(CommandContext& context)
{
    if (context.services.app)
        context.services.app->set_tray_visible(true);
    return json::Value();
}

// An edit being written when the user quits is finished first; a save that
// hangs must not keep the program from ending.
constexpr std::chrono::seconds kExitSaveWait { 5 };

Result<json::Value> exit_app(CommandContext& context)
{
    (void)wait_for_saves(kExitSaveWait);
    // The process ends below without the event loop's exit steps: a kept
    // print browser would outlive it with its DevTools port open.
    render_export::close_kept_browser();
    if (context.services.app) {
        context.services.app->set_tray_visible(false);
        context.services.app->request_exit(0);
    }
    // End at once, without waiting for the event loop: detached workers may
    // still run, and static destructors must not race them.
    std::fflush(nullptr);
    _exit(0);
}

Result<json::Value> set_update_ready(CommandContext&)
{
    // The value only has to be a boolean; nothing listens to it.
    return json::Value();
}

Result<json::Value> gnb_cancel(CommandContext&)
{
    gnotebook::cancel_flag().store(true);
    return json::Value();
}

Result<json::Value> capture_screen_region(CommandContext& context)
{
    const Args& args = context.args;
    std::string png
        = TRY(capture::capture_screen_region(args.i32("x"), args.i32("y"), args.u32("width"), args.u32("height")));
    return json::Value(std::move(png));
}

// A rectangle of the main window's page as the page itself shows it.
Result<json::Value> capture_view_region(CommandContext& context)
{
    const Args& args = context.args;
    double x = args.f64("x"), y = args.f64("y"), width = args.f64("width"), height = args.f64("height");
    double scale = args.f64("scale");
    capture::ScreenshotCall screenshot;
    auto devtools = platform::devtools();
    if (context.services.app && devtools) {
        chat_model::WebView main { devtools, std::string(platform::kMainPageLabel) };
        screenshot = [main](const json::Value& params) {
            return chat_model::devtools_call(main, "Page.captureScreenshot", params);
        };
    }
    std::string png
        = TRY(on_blocking_pool([=] { return capture::capture_view_region(x, y, width, height, scale, screenshot); }));
    return json::Value(std::move(png));
}

Result<json::Value> register_file_association(CommandContext&)
{
    TRY(shell_open::register_file_association());
    return json::Value();
}

Result<json::Value> take_pending_open(CommandContext& context)
{
    auto path = context.services.pending_open.take();
    return path ? json::Value(*path) : json::Value();
}

} // namespace

Result<void> register_shell_commands(Registry& registry)
{
    TRY(registry.add("is_force_quit", is_force_quit));
    TRY(registry.add("show_exit_tray", show_exit_tray));
    TRY(registry.add("exit_app", exit_app));
    TRY(registry.add("set_update_ready", set_update_ready));
    TRY(registry.add("gnb_cancel", gnb_cancel));
    TRY(registry.add("take_pending_open", take_pending_open));
    TRY(registry.add("capture_screen_region", capture_screen_region));
    TRY(registry.add("capture_view_region", capture_view_region));
    TRY(registry.add("register_file_association", register_file_association));
    return {};
}

} // namespace tn::commands
