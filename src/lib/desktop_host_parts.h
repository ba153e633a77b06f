#pragma once

// The GTK side of DesktopHost, shared by its source files.

#include "src/lib/desktop_host.h"
#include "src/lib/tray_icon.h"
#include "src/platform/linux/gobject_ptr.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tn::lib {

using platform::linux_desktop::GCharPtr;
using platform::linux_desktop::GErrorPtr;
using platform::linux_desktop::GObjectPtr;

struct DesktopHost::Widgets {
    GtkWidget* window = nullptr;
    GObjectPtr<WebKitWebContext> context;
    GObjectPtr<WebKitUserContentManager> content_manager;
    WebKitWebView* view = nullptr; // owned by the window
    std::unique_ptr<TrayIcon> tray;
    bool window_gone = false;
};

} // namespace tn::lib
