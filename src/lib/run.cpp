#include "src/lib/run.h"

#include "config/app_context.h"
#include "src/commands/dispatcher.h"
#include "src/commands/registry.h"
#include "src/lib/desktop_host.h"
#include "src/lib/startup_steps.h"
#include "src/runtime/runtime.h"
#include "src/state/app_paths.h"

#include <cstdio>
#include <gtk/gtk.h>
#include <optional>
#include <pthread.h>

namespace tn::lib {

namespace {

constexpr size_t kContextThreadStack = 8 * 1024 * 1024;
constexpr int kStartupFailed = 101;

struct ContextJob {
    std::optional<config::AppContext> context;
    bool failed = false;
};

void* build_app_context_thread(void* data)
{
    auto* job = static_cast<ContextJob*>(data);
    try {
        job->context = config::build_app_context(config::embedded_frontend());
    } catch (...) {
        job->failed = true;
    }
    return nullptr;
}

// The context is made on a thread of its own with a large stack, as the
// framework's own building code expects.
std::optional<config::AppContext> build_context_on_large_stack()
{
    ContextJob job;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kContextThreadStack);
    pthread_t thread;
    int created = pthread_create(&thread, &attributes, build_app_context_thread, &job);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        std::fputs("unable to create thread with 8MiB stack\n", stderr);
        std::exit(kStartupFailed);
    }
    pthread_join(thread, nullptr);
    if (job.failed || !job.context) {
        std::fputs("the generated application context failed during creation\n", stderr);
        std::exit(kStartupFailed);
    }
    return std::move(job.context);
}

bool has_switch(const std::vector<std::string>& arguments, std::string_view name)
{
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == name)
            return true;
    }
    return false;
}

// The set-up that follows the window's creation, in its order.
void setup_app(DesktopHost& host, const state::AppState& paths)
{
    start_git_sync(host);
    set_render_app_handle(host);
    start_startup_jobs(host, paths);
}

} // namespace

int run(const std::vector<std::string>& arguments)
{
    commands::Services services;
    services.app_state = state::app_paths();
    // A read-only profile must not keep the window from opening; reads and
    // writes of the folders report their own errors later.
    (void)state::ensure_app_dirs(services.app_state);
    std::vector<std::string> after_program(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
    if (auto path = commands::first_note_argument(after_program))
        services.pending_open.replace(*path);

    std::optional<config::AppContext> context = build_context_on_large_stack();

    if (!gtk_init_check(nullptr, nullptr)) {
        std::fputs("error while building Tessarine: no display could be opened\n", stderr);
        return kStartupFailed;
    }
    Automation automation = has_switch(arguments, "--automation") ? Automation::Allowed : Automation::Off;
    auto host = DesktopHost::create(*context, automation);
    if (!host) {
        std::fprintf(stderr, "error while building Tessarine: %s\n", host.error().text().c_str());
        return kStartupFailed;
    }
    services.app = host->get();
    commands::Dispatcher dispatcher(commands::Registry::with_all_commands(), services, runtime::Runtime::process());
    host.value()->attach_dispatcher(&dispatcher);

    setup_app(*host.value(), services.app_state);
    int code = host.value()->run();
    close_kept_browser();
    return code;
}

} // namespace tn::lib
