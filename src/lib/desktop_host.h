#pragma once

// The desktop host: window "main", its webview, the application's own URI
// schemes and the command bridge. It is the AppHandle the commands see.

#include "config/app_context.h"
#include "records/result.h"
#include "src/commands/dispatcher.h"
#include "src/platform/app_handle.h"

#include <atomic>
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

    // Loads the front end and runs the event loop until an exit is requested;
    // returns the requested exit code.
    int run();

    void emit(std::string_view event, const json::Value& payload, platform::EventTarget target) override;
    void show_main_window() override;
    void set_tray_visible(bool visible) override;
    void request_exit(int code) override;
    std::string version() const override;

    struct Widgets;
    friend struct HostCallbacks;

private:
    DesktopHost(const config::AppContext& context, Automation automation);
    Result<void> build_window();

    const config::AppContext& m_context;
    Automation m_automation;
    std::unique_ptr<Widgets> m_widgets;
    commands::Dispatcher* m_dispatcher = nullptr;
    std::atomic<int> m_exit_code { 0 };
};

} // namespace tn::lib
