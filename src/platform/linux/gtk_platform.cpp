/*
 * Installs this platform's implementations of the platform interfaces through `Installed<T>::set`:
 * the D-Bus file manager, GDK screen capture, GTK clipboard, libsecret key store and a WebKitGTK
 * version reporter. Each `set` call is independent of the others, so their order carries no
 * meaning.
 */
#include "src/platform/linux/gtk_platform.h"

#include "src/platform/clipboard.h"
#include "src/platform/file_manager.h"
#include "src/platform/installed.h"
#include "src/platform/linux/secret_key_store.h"
#include "src/platform/protected_data.h"
#include "src/platform/screen_capture.h"
#include "src/platform/webview_runtime.h"

#include <webkit2/webkit2.h>

namespace tn::platform::linux_desktop {

// Factories for the implementations installed below, declared here at namespace scope.
std::shared_ptr<FileManager> make_dbus_file_manager();
std::shared_ptr<ScreenCapture> make_gdk_screen_capture();
std::shared_ptr<Clipboard> make_gtk_clipboard();

namespace {

class WebKitRuntime final : public WebViewRuntime {
public:
    std::optional<std::string> version() const override
    {
        // Built from WebKitGTK's major, minor and micro numbers as "major.minor.micro". The result
        // is never empty, so the optional is always filled.
        return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "."
            + std::to_string(webkit_get_micro_version());
    }
};

} // namespace

void install_desktop_platform()
{
    Installed<FileManager>::set(make_dbus_file_manager());
    Installed<ScreenCapture>::set(make_gdk_screen_capture());
    Installed<Clipboard>::set(make_gtk_clipboard());
    Installed<WebViewRuntime>::set(std::make_shared<WebKitRuntime>());
    Installed<SecretKeyStore>::set(make_libsecret_key_store());
}

} // namespace tn::platform::linux_desktop
