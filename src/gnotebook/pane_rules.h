#pragma once

// Where the notebook pane may go and where its commands may act. The pane
// shows the AI notebook's web app and the Google sign-in and account pages
// its sign-in passes through; a link the user follows to any other host
// opens in the user's browser, and frames or scripted moves elsewhere go
// nowhere. The engine does not tell a frame's navigation from the page's,
// so the commands that send or store anything also check the page the pane
// has committed to before they act.

#include "records/result.h"
#include "src/platform/child_webviews.h"

#include <string>
#include <string_view>

namespace tn::gnotebook {

// https on the web app's host, the sign-in host or the account host, or an
// "about:" or "blob:" address (empty frames, a page's own downloads).
bool gnb_pane_may_show(std::string_view address);
// https on the web app's host.
bool on_notebook_site(std::string_view address);

// The pane's handlers (toolkit's thread): true lets the navigation go on.
bool gnb_navigation_filter(const platform::NavigationRequest& request);
// A new window: an address the pane may show replaces its page; any other
// http(s) address goes to the user's browser. Never opens a window.
bool gnb_new_window(const std::string& address);

// Nothing when the pane's committed page is on the web app; otherwise the
// text that names the site (also when the pane is closed).
Result<void> gnb_pane_on_site();
std::string off_site_text();

} // namespace tn::gnotebook
