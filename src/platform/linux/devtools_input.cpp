// Input for the DevTools adapter: GDK events handed to the view's own window,
// so the page sees them as the user's (trusted). The view may not take the
// keyboard focus meanwhile, so input to a hidden or background view never
// moves the user's focus.

#include "src/platform/linux/webkit_views_impl.h"

#include <cmath>
#include <gdk/gdkkeysyms.h>

namespace tn::platform::linux_desktop {

namespace {

// The error text for missing, malformed or unknown parameters.
constexpr const char* kInvalid = "Invalid parameters";

const json::Value* member(const json::Value& params, std::string_view key)
{
    // Parameters that are not an object have no members.
    return params.is_object() ? params.find(key) : nullptr;
}

std::optional<double> number(const json::Value& params, std::string_view key)
{
    const json::Value* value = member(params, key);
    // A non-number or non-finite value counts as missing.
    if (!value || !value->is_number() || !std::isfinite(value->as_number()))
        return std::nullopt;
    return value->as_number();
}

std::string text(const json::Value& params, std::string_view key)
{
    const json::Value* value = member(params, key);
    // A missing or non-string value gives the empty string.
    return value && value->is_string() ? value->as_string() : std::string();
}

// The protocol's modifier bits: Alt 1, Ctrl 2, Meta 4, Shift 8.
guint modifier_state(const json::Value& params)
{
    // The fraction is dropped; 10 gives Ctrl and Shift.
    auto bits = static_cast<unsigned>(number(params, "modifiers").value_or(0));
    guint state = 0;
    if (bits & 1)
        state |= GDK_MOD1_MASK;
    if (bits & 2)
        state |= GDK_CONTROL_MASK;
    if (bits & 4)
        state |= GDK_META_MASK;
    if (bits & 8)
        state |= GDK_SHIFT_MASK;
    return state;
}

// The protocol's "buttons" bits: left 1, right 2, middle 4.
guint button_state(unsigned buttons)
{
    // GDK numbers the right button 3 and the middle one 2. So buttons 3 gives BUTTON1 and BUTTON3,
    // and buttons 4 gives BUTTON2.
    guint state = 0;
    if (buttons & 1)
        state |= GDK_BUTTON1_MASK;
    if (buttons & 2)
        state |= GDK_BUTTON3_MASK;
    if (buttons & 4)
        state |= GDK_BUTTON2_MASK;
    return state;
}

guint gdk_button(const std::string& name)
{
    // Names not listed here, including an empty one, mean button 1.
    if (name == "middle")
        return 2;
    if (name == "right")
        return 3;
    if (name == "back")
        return 8;
    if (name == "forward")
        return 9;
    return 1;
}

guint32 event_time()
{
    // Milliseconds of the monotonic clock, truncated to 32 bits as GDK event times are.
    return static_cast<guint32>(g_get_monotonic_time() / 1000);
}

// Runs the event through GTK's own dispatch with the view unable to take
// the focus, then puts its focus setting back.
void deliver(GtkWidget* widget, GdkEvent* event, bool through_main_dispatch)
{
    // Focus is turned off only for the dispatch, so a click cannot pull the focus into the view.
    // The earlier setting is then restored.
    gboolean could_focus = gtk_widget_get_can_focus(widget);
    gtk_widget_set_can_focus(widget, FALSE);
    if (through_main_dispatch)
        gtk_main_do_event(event);
    else
        gtk_widget_event(widget, event);
    gtk_widget_set_can_focus(widget, could_focus);
    // The event is freed here, along with the window reference it holds; callers must not touch it
    // afterwards.
    gdk_event_free(event);
}

struct Target {
    GdkWindow* window = nullptr;
    double x = 0; // in the window's coordinates
    double y = 0;
    double root_x = 0;
    double root_y = 0;
};

std::optional<Target> target_at(GtkWidget* widget, double x, double y)
{
    GdkWindow* window = gtk_widget_get_window(widget);
    // An unrealized widget, or one with no window, cannot receive events.
    if (!window || !gtk_widget_get_realized(widget))
        return std::nullopt;
    Target target { window, x, y };
    // A widget without a window of its own draws in its parent's window, so its allocation offset
    // is added to reach that window's coordinates.
    if (!gtk_widget_get_has_window(widget)) {
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        target.x += allocation.x;
        target.y += allocation.y;
    }
    gint root_x = 0, root_y = 0;
    // Root coordinates come from whole pixels, so the fraction of x and y is dropped there.
    gdk_window_get_root_coords(window, static_cast<gint>(target.x), static_cast<gint>(target.y), &root_x, &root_y);
    target.root_x = root_x;
    target.root_y = root_y;
    return target;
}

guint key_value(const std::string& key)
{
    static const std::pair<const char*, guint> kNamed[] = { { "Enter", GDK_KEY_Return }, { "Tab", GDK_KEY_Tab },
        { "Escape", GDK_KEY_Escape }, { "Backspace", GDK_KEY_BackSpace }, { "Delete", GDK_KEY_Delete },
        { "ArrowUp", GDK_KEY_Up }, { "ArrowDown", GDK_KEY_Down }, { "ArrowLeft", GDK_KEY_Left },
        { "ArrowRight", GDK_KEY_Right }, { "Home", GDK_KEY_Home }, { "End", GDK_KEY_End },
        { "PageUp", GDK_KEY_Page_Up }, { "PageDown", GDK_KEY_Page_Down }, { "Shift", GDK_KEY_Shift_L },
        { "Control", GDK_KEY_Control_L }, { "Alt", GDK_KEY_Alt_L }, { "Meta", GDK_KEY_Meta_L } };
    for (const auto& [name, value] : kNamed)
        if (key == name)
            return value;
    // A single character names itself.
    if (!key.empty() && g_utf8_validate(key.c_str(), -1, nullptr) && g_utf8_strlen(key.c_str(), -1) == 1)
        return gdk_unicode_to_keyval(g_utf8_get_char(key.c_str()));
    return GDK_KEY_VoidSymbol;
}

} // namespace

Result<void> dispatch_mouse_event(WebKitWebView* view, const json::Value& params)
{
    std::string type = text(params, "type");
    auto x = number(params, "x");
    auto y = number(params, "y");
    // x, y and type are all required; they are in the view's own coordinates.
    if (!x || !y || type.empty())
        return Error(kInvalid);
    GtkWidget* widget = GTK_WIDGET(view);
    auto target = target_at(widget, *x, *y);
    if (!target)
        return Error("the page is not shown");
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    guint modifiers = modifier_state(params);
    auto buttons = static_cast<unsigned>(number(params, "buttons").value_or(0));
    guint button = gdk_button(text(params, "button"));

    GdkEvent* event = nullptr;
    if (type == "mouseMoved") {
        event = gdk_event_new(GDK_MOTION_NOTIFY);
        event->motion.x = target->x;
        event->motion.y = target->y;
        event->motion.x_root = target->root_x;
        event->motion.y_root = target->root_y;
        event->motion.state = modifiers | button_state(buttons);
        event->motion.time = event_time();
    } else if (type == "mousePressed" || type == "mouseReleased") {
        bool pressed = type == "mousePressed";
        event = gdk_event_new(pressed ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
        event->button.x = target->x;
        event->button.y = target->y;
        event->button.x_root = target->root_x;
        event->button.y_root = target->root_y;
        event->button.button = button;
        // GDK's state is the buttons down before this event.
        guint mask = button == 1 ? GDK_BUTTON1_MASK : button == 2 ? GDK_BUTTON2_MASK : GDK_BUTTON3_MASK;
        guint down = button_state(buttons);
        event->button.state = modifiers | (pressed ? down & ~mask : down | mask);
        event->button.time = event_time();
    } else if (type == "mouseWheel") {
        event = gdk_event_new(GDK_SCROLL);
        event->scroll.x = target->x;
        event->scroll.y = target->y;
        event->scroll.x_root = target->root_x;
        event->scroll.y_root = target->root_y;
        event->scroll.direction = GDK_SCROLL_SMOOTH;
        // GTK counts smooth scrolling in steps of about 40 pixels here.
        event->scroll.delta_x = number(params, "deltaX").value_or(0) / 40.0;
        event->scroll.delta_y = number(params, "deltaY").value_or(0) / 40.0;
        event->scroll.state = modifiers;
        event->scroll.time = event_time();
    } else {
        return Error(kInvalid);
    }
    // The event holds its own window reference, released when deliver frees it.
    event->any.window = GDK_WINDOW(g_object_ref(target->window));
    event->any.send_event = FALSE;
    if (pointer)
        gdk_event_set_device(event, pointer);
    // GTK's main dispatch routes the event as a real one, honouring pointer grabs.
    deliver(widget, event, true);
    return {};
}

Result<void> dispatch_key_event(WebKitWebView* view, const json::Value& params)
{
    std::string type = text(params, "type");
    // Nothing is sent for "char".
    if (type == "char")
        return {}; // the key press already typed its text
    bool pressed = type == "keyDown" || type == "rawKeyDown";
    if (!pressed && type != "keyUp")
        return Error(kInvalid);
    std::string key = text(params, "key");
    guint keyval = key_value(key);
    // Unknown keys are refused before any event is made.
    if (keyval == GDK_KEY_VoidSymbol)
        return Error("the key " + key + " is not known here");
    GtkWidget* widget = GTK_WIDGET(view);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || !gtk_widget_get_realized(widget))
        return Error("the page is not shown");
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* keyboard = seat ? gdk_seat_get_keyboard(seat) : nullptr;

    GdkEvent* event = gdk_event_new(pressed ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = FALSE;
    event->key.time = event_time();
    event->key.state = modifier_state(params);
    event->key.keyval = keyval;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // The first keymap entry supplies the hardware keycode and group. Without one, both stay zero.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count) && count > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        event->key.group = static_cast<guint8>(keys[0].group);
    }
    g_free(keys);
    gunichar character = gdk_keyval_to_unicode(keyval);
    char utf8[8] = "";
    // Text is attached only on press: pressing "a" gives "a" with length 1, a release gives "",
    // and keys such as arrows give no text.
    if (character && pressed)
        utf8[g_unichar_to_utf8(character, utf8)] = '\0';
    event->key.string = g_strdup(utf8);
    event->key.length = static_cast<gint>(strlen(utf8));
    if (keyboard)
        gdk_event_set_device(event, keyboard);
    // Straight to the view: GTK would hand a key to the window's focus.
    deliver(widget, event, false);
    return {};
}

} // namespace tn::platform::linux_desktop
