// The drag chip as a GTK pop-up window: override-redirect (the window manager
// neither places nor focuses it), X11 class "TessarineDragChip", painted with
// cairo and Pango. The drag thread asks; the window itself lives on the
// toolkit's thread: made and destroyed there while the thread waits, moved
// there without waiting.

#include "src/platform/drag_chip.h"
#include "src/platform/installed.h"
#include "src/platform/linux/main_loop.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <utility>

namespace tn::platform::linux_desktop {

namespace {

// Main thread only.
struct ChipWindow {
    GtkWidget* window = nullptr;
    std::string label;
    int scale = 1; // GDK's: window sizes and places are in its units
};

gboolean draw_chip(GtkWidget* widget, cairo_t* cr, gpointer data)
{
    auto* chip = static_cast<ChipWindow*>(data);
    int width = gtk_widget_get_allocated_width(widget);
    int height = gtk_widget_get_allocated_height(widget);
    cairo_set_source_rgb(cr, 42 / 255.0, 38 / 255.0, 34 / 255.0);
    cairo_paint(cr);
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, chip->label.empty() ? "File" : chip->label.c_str());
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    int box = std::max(0, width * chip->scale - 18) / chip->scale;
    pango_layout_set_width(layout, box * PANGO_SCALE);
    int text_width = 0, text_height = 0;
    pango_layout_get_pixel_size(layout, &text_width, &text_height);
    cairo_set_source_rgb(cr, 244 / 255.0, 240 / 255.0, 232 / 255.0);
    cairo_move_to(cr, 10.0 / chip->scale, (height - text_height) / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return TRUE;
}

class GtkDragChip final : public DragChip {
public:
    explicit GtkDragChip(std::shared_ptr<ChipWindow> chip)
        : m_chip(std::move(chip))
    {
    }
    ~GtkDragChip() override
    {
        (void)on_main(
            [chip = m_chip] {
                if (chip->window)
                    gtk_widget_destroy(std::exchange(chip->window, nullptr));
                return true;
            },
            std::chrono::seconds(2));
    }
    void move(const ChipGeometry& geometry, bool show) override
    {
        post_to_main([chip = m_chip, geometry, show] {
            if (!chip->window)
                return;
            GtkWindow* window = GTK_WINDOW(chip->window);
            gtk_window_move(window, geometry.x / chip->scale, geometry.y / chip->scale);
            if (!show)
                return;
            gtk_window_resize(window, std::max(1, geometry.w / chip->scale), std::max(1, geometry.h / chip->scale));
            gtk_widget_show(chip->window);
            gtk_window_set_keep_above(window, TRUE);
            gdk_window_raise(gtk_widget_get_window(chip->window));
            gtk_widget_queue_draw(chip->window);
        });
    }

private:
    std::shared_ptr<ChipWindow> m_chip;
};

class GtkDragChips final : public DragChips {
public:
    std::unique_ptr<DragChip> create(const std::string& label, double) override
    {
        auto chip = std::make_shared<ChipWindow>();
        chip->label = label;
        bool made = on_main([chip] {
            GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
            if (!window)
                return false;
            gtk_window_set_title(GTK_WINDOW(window), "");
            gtk_window_set_accept_focus(GTK_WINDOW(window), FALSE);
            gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);
            gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DND);
            gtk_widget_set_app_paintable(window, TRUE);
            gtk_window_set_default_size(GTK_WINDOW(window), 160, 32);
            gtk_window_move(GTK_WINDOW(window), 0, 0);
            g_signal_connect(window, "draw", G_CALLBACK(draw_chip), chip.get());
            // Realised now, so that the window (and its class) exists before it is shown.
            gtk_widget_realize(window);
            GdkWindow* surface = gtk_widget_get_window(window);
            if (surface && GDK_IS_X11_WINDOW(surface)) {
                // GTK leaves the class of pop-up windows unset; the chip is known by it.
                XClassHint hint { const_cast<char*>("TessarineDragChip"), const_cast<char*>("TessarineDragChip") };
                XSetClassHint(GDK_WINDOW_XDISPLAY(surface), GDK_WINDOW_XID(surface), &hint);
            }
            chip->scale = std::max(1, gtk_widget_get_scale_factor(window));
            chip->window = window;
            return true;
        }).value_or(false);
        if (!made)
            return nullptr;
        return std::make_unique<GtkDragChip>(chip);
    }
};

} // namespace

void install_drag_chips()
{
    Installed<DragChips>::set(std::make_shared<GtkDragChips>());
}

} // namespace tn::platform::linux_desktop
