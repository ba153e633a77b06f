#pragma once

// The desktop host: window "main", its webview, the tray icon, the
// application's own URI schemes and the command bridge. It is the AppHandle
// the commands see.

#include "config/app_context.h"
#include "records/result.h"
#include "src/commands/dispatcher.h"
#include "src/lib/page_recovery.h"
#include "src/platform/app_handle.h"
#include "src/updater/update_session.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>

namespace tn::lib {

enum class Automation { Off, Allowed };

class DesktopHost final : public platform::AppHandle {
public:
    // Needs GTK to be initialised. The context must outlive the host.
    static Result<std::unique_ptr<DesktopHost>> create(const config::AppContext& context, Automation automation);
    ~DesktopHost() override;

    // Commands are refused until a dispatcher is attached.
    void attach_dispatcher(commands::Dispatcher* dispatcher) { m_dispatcher = dispatcher; }

    // Makes the tray icon from the PNG at `icon_file`, visible or not. A
    // failure is the setup's failure.
    Result<void> create_tray(const std::filesystem::path& icon_file, bool visible);

    // Loads the front end and runs the event loop until an exit is requested;
    // returns the requested exit code.
    int run();
    // Whether the page asked for a restart ("plugin:process|restart"): the
    // caller starts the program again once this instance has let go of the
    // single-instance guard, so that the new one becomes the running one.
    bool restart_requested() const { return m_restart.load(); }

    // A close request of window "main" (title bar, window manager, the tray's
    // Quit): the window is hidden, never closed, and the page hears of it. A
    // page that runs nothing for a few seconds (its web process ended or
    // hangs), or that is still starting and has not subscribed after 20 s,
    // cannot run the close flow: the program then ends once the work in
    // progress is written.
    void close_requested();
    // The desktop session ends or the program is told to stop (SIGTERM,
    // SIGHUP): nobody can be asked anything. The page makes its unsaved
    // notes safe within a few seconds and ends the program; a page that does
    // not, or has nobody listening, is given no more than the session-end
    // time, and the program then ends once the work in progress is written.
    void session_ending();
    // SIGTERM and SIGHUP run session_ending() on the main loop.
    void watch_end_signals();

    void emit(std::string_view event, const json::Value& payload, platform::EventTarget target) override;
    void emit_json(std::string_view event, const std::string& compact_json, platform::EventTarget target) override;
    void show_main_window() override;
    void set_tray_visible(bool visible) override;
    void request_exit(int code) override;
    std::string version() const override;

    struct Widgets;
    friend struct HostCallbacks;

private:
    DesktopHost(const config::AppContext& context, Automation automation);
    std::string page_uri() const;
    // The page's web process ended (crash, memory, killed): the page is
    // loaded again, and the recovery prompt offers what was not saved.
    void page_ended(const char* why);
    // Offers close request `request` (made at `since`, monotonic us) to the page.
    void send_close(uint64_t request, int64_t since);
    void close_not_taken_up();
    // Ends the program once the runtime's work is done, waiting at most `limit`.
    void end_once_written(std::chrono::milliseconds limit);
    Result<void> build_window();
    void on_tray_menu(const std::string& id);
    // The framework's own commands ("plugin:window|hide", ...), judged by the
    // permission table of window "main".
    void handle_framework_command(const std::string& key, const json::Value& body, const commands::Sender& sender,
        std::shared_ptr<commands::Responder> responder);
    Result<json::Value> run_framework_command(const std::string& key, const json::Value& body);
    Result<json::Value> run_dialog(const std::string& key, const json::Value& body);
    // The updater's commands wait on the network: they run on the runtime.
    void run_updater_command(
        const std::string& key, const json::Value& body, std::shared_ptr<commands::Responder> responder);

    const config::AppContext& m_context;
    Automation m_automation;
    std::unique_ptr<Widgets> m_widgets;
    commands::Dispatcher* m_dispatcher = nullptr;
    std::atomic<int> m_exit_code { 0 };
    std::atomic<bool> m_restart { false };
    ReloadBudget m_reloads;
    uint64_t m_close_requests = 0; // close requests sent to the page
    uint64_t m_close_taken = 0; // the latest one the page took up
    uint64_t m_close_heard = 0; // the latest one whose script the page ran
    bool m_ending = false;
    bool m_session_ending = false;
    updater::UpdateSession m_updates { updater::UpdaterSettings::built_in() };
};

} // namespace tn::lib
