// Lookups of interfaces that have no toolkit-free default: null until the
// host (or a test) installs one.

#include "src/platform/clipboard.h"
#include "src/platform/installed.h"
#include "src/platform/screen_capture.h"
#include "src/platform/webview_runtime.h"

namespace tn::platform {

std::shared_ptr<Clipboard> clipboard()
{
    return Installed<Clipboard>::get();
}

std::shared_ptr<ScreenCapture> screen_capture()
{
    return Installed<ScreenCapture>::get();
}

std::shared_ptr<WebViewRuntime> webview_runtime()
{
    return Installed<WebViewRuntime>::get();
}

} // namespace tn::platform
