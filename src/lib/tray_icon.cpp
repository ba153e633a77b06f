/*
 * Builds an app indicator tray icon with a two-item GTK menu. Parts holds the indicator, the menu
 * and the callback. Each menu item carries its id as object data, and activation reads that id
 * back and passes it to on_menu. The destructor drops the references that create took.
 */
#include "src/lib/tray_icon.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

namespace tn::lib {

// Kept behind a unique_ptr so that its address, given to each item's signal handler, stays fixed
// while the TrayIcon lives.
struct TrayIcon::Parts {
    AppIndicator* indicator = nullptr;
    GtkWidget* menu = nullptr;
    OnMenu on_menu;
};

namespace {

void on_item_activated(GtkMenuItem* item, gpointer data)
{
    auto* parts = static_cast<TrayIcon::Parts*>(data);
    const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "tn-id"));
    if (id && parts->on_menu)
        parts->on_menu(id);
}

GtkWidget* menu_item(TrayIcon::Parts* parts, const char* label, const char* id)
{
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    // The id pointer is stored, not copied, so it must outlive the item; the callers here pass
    // string literals.
    g_object_set_data(G_OBJECT(item), "tn-id", const_cast<char*>(id));
    g_signal_connect(item, "activate", G_CALLBACK(on_item_activated), parts);
    gtk_widget_show(item);
    return item;
}

} // namespace

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(const std::filesystem::path& icon_file, OnMenu on_menu)
{
    std::unique_ptr<TrayIcon> tray(new TrayIcon());
    tray->m_parts = std::make_unique<Parts>();
    Parts* parts = tray->m_parts.get();
    parts->on_menu = std::move(on_menu);

    parts->menu = gtk_menu_new();
    // Sinks the floating reference so the menu is owned here, and the destructor's unref releases
    // it.
    g_object_ref_sink(parts->menu);
    GtkWidget* open_item = menu_item(parts, "Open", "show");
    gtk_menu_shell_append(GTK_MENU_SHELL(parts->menu), open_item);
    gtk_menu_shell_append(GTK_MENU_SHELL(parts->menu), menu_item(parts, "Quit", "quit"));

    parts->indicator = app_indicator_new("tessarine", icon_file.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    // On failure the tray is dropped, and its destructor still unrefs the menu taken above.
    if (!parts->indicator)
        return Error("the tray icon could not be created");
    app_indicator_set_title(parts->indicator, "Tessarine");
    app_indicator_set_menu(parts->indicator, GTK_MENU(parts->menu));
    // A primary activation (left click where the host sends one) opens the window.
    app_indicator_set_secondary_activate_target(parts->indicator, open_item);
    app_indicator_set_status(parts->indicator, APP_INDICATOR_STATUS_ACTIVE);
    return tray;
}

TrayIcon::~TrayIcon()
{
    if (m_parts) {
        if (m_parts->indicator)
            g_object_unref(m_parts->indicator);
        if (m_parts->menu)
            g_object_unref(m_parts->menu);
    }
}

void TrayIcon::set_visible(bool visible)
{
    m_visible = visible;
    app_indicator_set_status(m_parts->indicator, visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
}

} // namespace tn::lib
