#pragma once

// Files dragged onto the main view from other programs: the toolkit's
// drag-and-drop on the view becomes the front end's "drag-drop" events,
// and the view itself never opens or navigates to a dropped file.

#include "src/platform/app_handle.h"

#include <webkit2/webkit2.h>

namespace tn::lib {

// Wires the view's drag signals. `host` must outlive the view.
void connect_file_drops(WebKitWebView* view, platform::AppHandle& host);

} // namespace tn::lib
