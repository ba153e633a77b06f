// The pointer through X11: each thread that asks opens a display connection
// of its own (Xlib connections are not shared between threads here), kept
// until the thread ends. Without an X server (Wayland without XWayland) the
// pointer cannot be read.

#include "src/platform/installed.h"
#include "src/platform/linux/main_loop.h"
#include "src/platform/pointer.h"

#include <X11/Xlib.h>
#include <gtk/gtk.h>

namespace tn::platform::linux_desktop {

namespace {

struct ThreadDisplay {
    Display* display = nullptr;
    bool tried = false;
    ~ThreadDisplay()
    {
        if (display)
            XCloseDisplay(display);
    }
    Display* get()
    {
        if (!tried) {
            tried = true;
            const char* name = g_getenv("DISPLAY");
            display = name && *name ? XOpenDisplay(name) : nullptr;
        }
        return display;
    }
};

class X11Pointer final : public Pointer {
public:
    explicit X11Pointer(GtkWidget* main_view)
        : m_main_view(main_view)
    {
        g_object_add_weak_pointer(G_OBJECT(m_main_view), reinterpret_cast<gpointer*>(&m_main_view));
    }

    std::optional<PointerState> read() override
    {
        thread_local ThreadDisplay own;
        Display* display = own.get();
        if (!display)
            return std::nullopt;
        Window root = 0, child = 0;
        int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(
                display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &window_x, &window_y, &mask))
            return std::nullopt;
        return PointerState { root_x, root_y, (mask & Button1Mask) != 0 };
    }

    std::optional<double> main_window_scale() override
    {
        return on_main([this]() -> std::optional<double> {
            if (!m_main_view)
                return std::nullopt;
            return static_cast<double>(gtk_widget_get_scale_factor(gtk_widget_get_toplevel(m_main_view)));
        }).value_or(std::nullopt);
    }

private:
    GtkWidget* m_main_view; // main thread only; cleared when the view goes
};

} // namespace

void install_pointer(GtkWidget* main_view)
{
    Installed<Pointer>::set(std::make_shared<X11Pointer>(main_view));
}

} // namespace tn::platform::linux_desktop
