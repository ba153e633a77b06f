#pragma once

// The WebKitGTK child views and DevTools adapter, put in place by the
// desktop host once window "main" exists.

#include <filesystem>
#include <string>
#include <vector>

typedef struct _GtkOverlay GtkOverlay;
typedef struct _WebKitWebView WebKitWebView;

namespace tn::platform::linux_desktop {

struct WebKitViewsSetup {
    // Child views are laid over the main view inside this overlay.
    GtkOverlay* overlay = nullptr;
    // The main window's page, label "main" for the DevTools adapter.
    WebKitWebView* main_view = nullptr;
    // Pages are handed files only from inside this folder.
    std::filesystem::path staging_root;
    // Test builds only: "http://127.0.0.1:<port>" and a PEM certificate to accept.
    std::string proxy;
    std::string accepted_certificate_file;
    // Hosts the certificate is accepted for from the start; any other host
    // that presents it is let in after its first failed load.
    std::vector<std::string> accepted_certificate_hosts;
};

// Installs ChildWebViews and DevTools (see src/platform/). Call on the
// toolkit's thread.
void install_webkit_views(const WebKitViewsSetup& setup);

} // namespace tn::platform::linux_desktop
