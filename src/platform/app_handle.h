#pragma once

// What the backend may ask of the running desktop application: events to the
// front end, the main window, the tray icon and the end of the process. The
// GTK host implements it; tools and tests use a headless one.

#include "records/json/reader.h"
#include "records/json/value.h"

#include <string>
#include <string_view>

namespace tn::platform {

enum class EventTarget {
    MainWindow, // only the main window's page
    Everywhere, // every webview that carries the command bridge
};

class AppHandle {
public:
    virtual ~AppHandle() = default;

    // Sends an event with a JSON payload. Never blocks on the page.
    virtual void emit(std::string_view event, const json::Value& payload, EventTarget target) = 0;
    // The same with a payload its record writer already wrote as compact
    // JSON, members in declared order. Hosts that cannot send text as it is
    // fall back to the parsed value (same members, byte order).
    virtual void emit_json(std::string_view event, const std::string& compact_json, EventTarget target)
    {
        if (auto value = json::parse(compact_json))
            emit(event, value.value(), target);
    }
    // Shows window "main" and brings it to the front.
    virtual void show_main_window() = 0;
    // Shows or hides the tray icon; a missing tray icon is ignored.
    virtual void set_tray_visible(bool visible) = 0;
    // Asks the event loop to end with this exit code.
    virtual void request_exit(int code) = 0;
    // The application's version, "1.3.28".
    virtual std::string version() const = 0;
};

} // namespace tn::platform
