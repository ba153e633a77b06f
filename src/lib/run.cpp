#include "src/lib/run.h"

#include "config/app_context.h"
#include "config/app_icon.h"
#include "records/json/reader.h"
#include "src/commands/dispatcher.h"
#include "src/commands/registry.h"
#include "src/lib/desktop_host.h"
#include "src/lib/main_thread.h"
#include "src/lib/startup_steps.h"
#include "src/platform/linux/gtk_platform.h"
#include "src/platform/linux/private_runtime_folder.h"
#include "src/platform/process.h"
#include "src/platform/program_file.h"
#include "src/platform/single_instance.h"
#include "src/runtime/runtime.h"
#include "src/state/app_paths.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <gtk/gtk.h>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <unistd.h>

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

// The settings' tray flag; off when the file or the flag is missing.
bool tray_flag(const state::AppState& paths)
{
    std::ifstream in(paths.settings, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto settings = json::parse(text.str());
    const json::Value* tray = settings ? settings->find("tray") : nullptr;
    return tray && tray->is_bool() && tray->as_bool();
}

// The indicator service reads the tray icon from a file; it lives beside the
// instance socket in the user's private runtime folder. Without one the
// indicator is given the icon's name instead.
std::filesystem::path write_tray_icon()
{
    auto folder = platform::private_runtime_folder();
    if (!folder)
        return "tessarine";
    std::filesystem::path file = folder.value() / "tessarine-tray.png";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string_view png = config::app_icon_png();
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return out ? file : std::filesystem::path("tessarine");
}

// A later start of the program: what it named is stored for the front end,
// the window comes forward, and the page hears the whole argument list.
void forward_open_request(DesktopHost& host, commands::Services& services, const platform::ForwardedStart& start)
{
    if (!start.arguments.empty()) {
        std::vector<std::string> after_program(start.arguments.begin() + 1, start.arguments.end());
        if (auto path = commands::first_note_argument(after_program))
            services.pending_open.replace(*path);
    }
    host.show_main_window();
    json::Array list;
    for (const std::string& argument : start.arguments)
        list.emplace_back(argument);
    host.emit("open-file", json::Value(std::move(list)), platform::EventTarget::MainWindow);
}

// The set-up that follows the window's creation, in its order.
Result<void> setup_app(DesktopHost& host, const state::AppState& paths)
{
    TRY(host.create_tray(write_tray_icon(), tray_flag(paths)));
    start_git_sync(host);
    set_render_app_handle(host);
    start_startup_jobs(host, paths);
    return {};
}

} // namespace

// Starts this program again with the switches it was given; a file it was
// asked to open has been opened already.
static Result<void> start_again(const std::vector<std::string>& arguments)
{
    std::filesystem::path program = TRY(platform::running_program_file());
    std::vector<std::string> switches;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].starts_with("--"))
            switches.push_back(arguments[i]);
    }
    return platform::processes()->start(program.string(), switches);
}

int run(const std::vector<std::string>& arguments)
{
    // A body registered under a mistyped name is a build fault: refuse to
    // start rather than run with that command silently unavailable.
    auto registry = commands::Registry::with_all_commands();
    if (!registry) {
        std::fprintf(stderr, "error while building Tessarine: %s\n", registry.error().text().c_str());
        return kStartupFailed;
    }
    commands::Services services;
    services.app_state = state::app_paths();
    // A read-only profile must not keep the window from opening; reads and
    // writes of the folders report their own errors later.
    (void)state::ensure_app_dirs(services.app_state);
    std::vector<std::string> after_program(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
    if (auto path = commands::first_note_argument(after_program))
        services.pending_open.replace(*path);

    // One instance per profile: a later start hands its arguments over and ends.
    std::atomic<DesktopHost*> running_host { nullptr };
    char working_folder[4096] = "";
    (void)!getcwd(working_folder, sizeof(working_folder));
    auto instance = platform::SingleInstance::claim(services.app_state.root,
        platform::ForwardedStart { arguments, working_folder }, [&](platform::ForwardedStart start) {
            run_on_main_thread([&running_host, &services, start = std::move(start)] {
                if (DesktopHost* host = running_host.load())
                    forward_open_request(*host, services, start);
            });
        });
    if (instance && instance->first == platform::SingleInstance::Role::Forwarded)
        return 0;
    if (!instance)
        std::fprintf(
            stderr, "warning: running without the single-instance guard: %s\n", instance.error().text().c_str());

    std::optional<config::AppContext> context = build_context_on_large_stack();

    if (!gtk_init_check(nullptr, nullptr)) {
        std::fputs("error while building Tessarine: no display could be opened\n", stderr);
        return kStartupFailed;
    }
    platform::linux_desktop::install_desktop_platform();
    Automation automation = has_switch(arguments, "--automation") ? Automation::Allowed : Automation::Off;
    auto host = DesktopHost::create(*context, automation);
    if (!host) {
        std::fprintf(stderr, "error while building Tessarine: %s\n", host.error().text().c_str());
        return kStartupFailed;
    }
    services.app = host->get();
    commands::Dispatcher dispatcher(registry.release_value(), services, runtime::Runtime::process());
    host.value()->attach_dispatcher(&dispatcher);

    if (auto setup = setup_app(*host.value(), services.app_state); !setup) {
        std::fprintf(stderr, "error while setting up Tessarine: %s\n", setup.error().text().c_str());
        return kStartupFailed;
    }
    running_host.store(host.value().get());
    host.value()->watch_end_signals();
    int code = host.value()->run();
    running_host.store(nullptr);
    close_kept_browser();
    if (host.value()->restart_requested()) {
        // The new process must find no running instance, or it would hand
        // its start over to this one and end.
        if (instance)
            instance->second.reset();
        if (auto started = start_again(arguments); !started)
            std::fprintf(stderr, "error while restarting Tessarine: %s\n", started.error().text().c_str());
    }
    return code;
}

} // namespace tn::lib
