// Lookups of interfaces that have no toolkit-free default: null until the
// host (or a test) installs one.

#include "src/platform/child_webviews.h"
#include "src/platform/clipboard.h"
#include "src/platform/devtools.h"
#include "src/platform/drag_chip.h"
#include "src/platform/installed.h"
#include "src/platform/pointer.h"
#include "src/platform/screen_capture.h"
#include "src/platform/webview_runtime.h"

namespace tn::platform {

// Each lookup takes Installed's lock and returns what is installed now, or null. Callers should
// check the result on every call, because a test's ScopedInstall can remove an implementation when
// its scope ends.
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

std::shared_ptr<ChildWebViews> child_webviews()
{
    return Installed<ChildWebViews>::get();
}

std::shared_ptr<Pointer> pointer()
{
    return Installed<Pointer>::get();
}

std::shared_ptr<DragChips> drag_chips()
{
    return Installed<DragChips>::get();
}

std::shared_ptr<DevTools> devtools()
{
    return Installed<DevTools>::get();
}

std::string no_such_view_text(std::string_view label)
{
    // For example, label "chat" gives "no webview is labelled chat".
    return "no webview is labelled " + std::string(label);
}

std::string devtools_method_not_found_text(std::string_view method)
{
    // The method name is quoted as given, without escaping any quote inside it.
    return "'" + std::string(method) + "' wasn't found";
}

} // namespace tn::platform
