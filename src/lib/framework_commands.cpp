// The framework's own commands that the front end calls: window operations,
// the application's version, start with the system, event subscriptions and
// file dialogs. Each is judged by the permission table of window "main"
// before it runs.

#include "config/permissions/authority.h"
#include "records/json/value.h"
#include "src/lib/desktop_host_parts.h"
#include "src/platform/program_file.h"
#include "src/runtime/runtime.h"
#include "src/shell_open/autostart.h"

#include <unistd.h>

namespace tn::lib {

namespace {

// The width and height, in pixels, of the window that must overlap one monitor for a placement to
// stand.
constexpr int kMinimumVisible = 64;

// A missing or non-number member, or one outside the int range, gives `fallback`; others are
// truncated toward zero, so 12.9 gives 12 and -3.7 gives -3.
int number_member(const json::Value& body, std::string_view key, int fallback = 0)
{
    const json::Value* value = body.find(key);
    if (!value || !value->is_number())
        return fallback;
    double number = value->as_number();
    if (number < INT_MIN || number > INT_MAX)
        return fallback;
    return static_cast<int>(number);
}

// Builds the {x, y} answer of "outer_position".
json::Value point(int x, int y)
{
    json::Object object;
    object.set("x", json::Value(x));
    object.set("y", json::Value(y));
    return json::Value(std::move(object));
}

// Builds the {width, height} answer of the size commands.
json::Value size(int width, int height)
{
    json::Object object;
    object.set("width", json::Value(width));
    object.set("height", json::Value(height));
    return json::Value(std::move(object));
}

// A stored placement may lie off every monitor now (a monitor was unplugged):
// keep at least 64 by 64 pixels of the window on a connected monitor.
void keep_on_a_monitor(GtkWindow* window, int& x, int& y)
{
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    int monitors = gdk_display_get_n_monitors(display);
    for (int i = 0; i < monitors; ++i) {
        GdkRectangle area;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
        // Disjoint rectangles give a negative overlap; e.g. an 800 by 600 window at x 1900 on a
        // 1920-wide monitor at 0 overlaps 20 pixels, too few for that monitor.
        int overlap_w = std::min(x + width, area.x + area.width) - std::max(x, area.x);
        int overlap_h = std::min(y + height, area.y + area.height) - std::max(y, area.y);
        if (overlap_w >= kMinimumVisible && overlap_h >= kMinimumVisible)
            return;
    }
    // No monitor holds enough of the window: it goes to the top-left corner of the primary
    // monitor, or of the first monitor when none is primary; with no monitors at all the placement
    // is left as asked.
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    if (!primary && monitors > 0)
        primary = gdk_display_get_monitor(display, 0);
    if (!primary)
        return;
    GdkRectangle area;
    gdk_monitor_get_geometry(primary, &area);
    x = area.x;
    y = area.y;
}

// An empty path when the running program's file cannot be found; enable_autostart receives it as
// is.
std::filesystem::path own_program()
{
    auto program = platform::running_program_file();
    return program ? program.value() : std::filesystem::path();
}

// Turns a Result<void> into a null value on success, or passes its error on.
Result<json::Value> ok_or_error(Result<void> result)
{
    if (!result)
        return result.release_error();
    return json::Value();
}

} // namespace

void DesktopHost::handle_framework_command(const std::string& key, const json::Value& body,
    const commands::Sender& sender, std::shared_ptr<commands::Responder> responder)
{
    // Framework commands are granted to the application's own pages in
    // window "main" only; an outside page is refused like any other key.
    auto origin
        = sender.may_call_commands() ? config::permissions::PageOrigin::Local : config::permissions::PageOrigin::Remote;
    // The permission check comes before any key is looked at, so a refused key is answered with
    // the table's text and never runs.
    auto allowed = config::permissions::check_framework_command("main", key, origin);
    if (!allowed) {
        responder->respond(commands::Answer::error(allowed.error().text()));
        return;
    }
    // These keys wait on the network or on the update session, so they are answered later from the
    // runtime; every other key is answered here before returning.
    if (key.starts_with("plugin:updater|") || key == "plugin:resources|close") {
        run_updater_command(key, body, std::move(responder));
        return;
    }
    auto result = run_framework_command(key, body);
    responder->respond(
        result ? commands::Answer::value(result.value()) : commands::Answer::error(result.error().text()));
}

void DesktopHost::run_updater_command(
    const std::string& key, const json::Value& body, std::shared_ptr<commands::Responder> responder)
{
    const json::Value* rid_value = body.find("rid");
    // Only an unsigned JSON number counts as a resource id; a negative, fractional or missing
    // "rid" becomes 0.
    uint64_t rid = rid_value && rid_value->kind() == json::Kind::Unsigned ? rid_value->as_unsigned() : 0;
    const json::Value* timeout = body.find("timeout");
    // A positive "timeout" is read in milliseconds and truncated, so 1500.7 gives 1500 ms;
    // otherwise kCheckTimeLimit applies. Only the check uses it.
    auto limit = timeout && timeout->is_number() && timeout->as_number() > 0
        ? std::chrono::milliseconds(static_cast<int64_t>(timeout->as_number()))
        : updater::kCheckTimeLimit;
    // The task captures `this`, so the host must outlive it; the responder is shared so the answer
    // can be given after this call returns, and the second callback answers with the runtime's
    // failure text.
    runtime::Runtime::process().spawn(
        [this, key, rid, limit, responder] {
            Result<json::Value> result = json::Value();
            if (key == "plugin:updater|check") {
                result = m_updates.check(limit);
            } else if (key == "plugin:updater|download") {
                auto done = m_updates.download(rid);
                if (!done)
                    result = done.release_error();
            } else if (key == "plugin:updater|install" || key == "plugin:updater|download_and_install") {
                auto done = m_updates.install(rid);
                if (!done)
                    result = done.release_error();
            } else if (key == "plugin:resources|close") {
                // Closing a resource always answers null.
                m_updates.close(rid);
            } else {
                result = Error("The command " + key + " is not available in this version of Tessarine.");
            }
            responder->respond(
                result ? commands::Answer::value(result.value()) : commands::Answer::error(result.error().text()));
        },
        [responder](std::string failure) { responder->respond(commands::Answer::error(failure)); });
}

Result<json::Value> DesktopHost::run_framework_command(const std::string& key, const json::Value& body)
{
    GtkWindow* window = GTK_WINDOW(m_widgets->window);

    if (key == "plugin:window|hide") {
        gtk_widget_hide(m_widgets->window);
        return json::Value();
    }
    if (key == "plugin:window|show") {
        // A close the notebook shell keeps (a failed save, a question about
        // unsaved changes) must bring back the window the close request hid.
        gtk_widget_show(m_widgets->window);
        gtk_window_present(window);
        return json::Value();
    }
    // Goes through the close flow: the window is hidden and the page is asked, rather than the
    // window closing here.
    if (key == "plugin:window|close") {
        close_requested();
        return json::Value();
    }
    if (key == "plugin:window|destroy") {
        // The window is marked gone and hidden before the exit is asked for, exit code 0.
        m_widgets->window_gone = true;
        gtk_widget_hide(m_widgets->window);
        request_exit(0);
        return json::Value();
    }
    if (key == "plugin:window|maximize") {
        gtk_window_maximize(window);
        return json::Value();
    }
    if (key == "plugin:window|is_maximized")
        return json::Value(static_cast<bool>(gtk_window_is_maximized(window)));
    if (key == "plugin:window|set_fullscreen") {
        const json::Value* value = body.find("value");
        // A missing or non-boolean "value" is refused with this error instead of guessing a state.
        if (!value || !value->is_bool())
            return Error(
                "invalid args `value` for command `set_fullscreen`: command set_fullscreen missing required key value");
        if (value->as_bool())
            gtk_window_fullscreen(window);
        else
            gtk_window_unfullscreen(window);
        return json::Value();
    }
    if (key == "plugin:window|is_fullscreen") {
        GdkWindow* gdk_window = gtk_widget_get_window(m_widgets->window);
        // False while the window has no GdkWindow yet.
        bool fullscreen = gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_FULLSCREEN);
        return json::Value(fullscreen);
    }
    if (key == "plugin:window|set_position") {
        // Missing coordinates default to 0, and the point is pulled back onto a monitor before the
        // move.
        int x = number_member(body, "x");
        int y = number_member(body, "y");
        keep_on_a_monitor(window, x, y);
        gtk_window_move(window, x, y);
        return json::Value();
    }
    if (key == "plugin:window|set_size") {
        // The -1 default makes a missing width or height fail the positive-size check below, as
        // zero and negative values do.
        int width = number_member(body, "width", -1);
        int height = number_member(body, "height", -1);
        if (width <= 0 || height <= 0)
            return Error("The window size must be positive.");
        gtk_window_resize(window, width, height);
        return json::Value();
    }
    if (key == "plugin:window|outer_position") {
        int x = 0, y = 0;
        gtk_window_get_position(window, &x, &y);
        return point(x, y);
    }
    // Both keys answer the same gtk_window_get_size figures.
    if (key == "plugin:window|outer_size" || key == "plugin:window|inner_size") {
        int width = 0, height = 0;
        gtk_window_get_size(window, &width, &height);
        return size(width, height);
    }
    if (key == "plugin:window|is_visible")
        return json::Value(static_cast<bool>(gtk_widget_get_visible(m_widgets->window)));
    // A window without a title answers an empty string.
    if (key == "plugin:window|title")
        return json::Value(std::string(gtk_window_get_title(window) ? gtk_window_get_title(window) : ""));
    // The toolkit's integer scale factor is answered as a JSON number, e.g. 2 on a doubled
    // display.
    if (key == "plugin:window|scale_factor")
        return json::Value(static_cast<double>(gtk_widget_get_scale_factor(m_widgets->window)));
    if (key == "plugin:app|version")
        return json::Value(m_context.config.version);
    if (key == "plugin:app|name")
        return json::Value(m_context.config.product_name);
    if (key == "plugin:app|identifier")
        return json::Value(m_context.config.identifier);
    // A missing or out-of-range "code" exits with 0.
    if (key == "plugin:process|exit") {
        request_exit(number_member(body, "code"));
        return json::Value();
    }
    if (key == "plugin:process|restart") {
        // The flag is set before the exit is asked for, so restart_requested() is already true
        // when run() returns.
        m_restart.store(true);
        m_widgets->window_gone = true;
        gtk_widget_hide(m_widgets->window);
        request_exit(0);
        return json::Value();
    }
    if (key == "plugin:autostart|enable")
        return ok_or_error(shell_open::enable_autostart(own_program()));
    if (key == "plugin:autostart|disable")
        return ok_or_error(shell_open::disable_autostart());
    if (key == "plugin:autostart|is_enabled")
        return json::Value(shell_open::autostart_enabled());
    if (key == "plugin:event|listen" || key == "plugin:event|unlisten") {
        // Every event already reaches the page's own listeners.
        return json::Value();
    }
    // Dialog keys go on to run_dialog, which answers any unknown one with its own error.
    if (key.starts_with("plugin:dialog|"))
        return run_dialog(key, body);
    // Keys the permission table allows but nothing here handles end with this error.
    return Error("The command " + key + " is not available in this version of Tessarine.");
}

} // namespace tn::lib
