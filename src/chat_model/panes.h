#pragma once

// The assistant panes "ask-" + key: child views of the main window that the
// front end reserves a rectangle for, made on first use, then placed, shown,
// hidden, navigated and focused. Page loads are reported as the event
// "assistant". Also the Google sign-in page's profile folder.

#include "records/result.h"
#include "src/platform/app_handle.h"
#include "src/platform/child_webviews.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tn::chat_model {

// A pane's or quick view's making: the profile folder (browser/<profile>,
// mode 0700), the start page, the fixed user agent. A new window is left to
// the page's own window; callers replace that (in-place for panes, refused
// for quick views).
Result<platform::ChildViewSpec> chat_webview_builder(
    const std::filesystem::path& app_root, std::string_view host, std::string label, const std::string& start_address);

// True when the pane was made by this call, false when an existing one was
// placed and shown. The other panes are parked and hidden.
Result<bool> assistant_show(platform::AppHandle* app, const std::filesystem::path& app_root, const std::string& host,
    const platform::ViewRect& rect);
// "not a chat address" unless the address is https on the key's site.
Result<void> assistant_open(const std::string& host, const std::string& url);
// "back", "forward", "reload"; anything else loads the key's start page.
Result<void> assistant_nav(const std::string& host, const std::string& action);
// Parks (-8000, -8000, 1 x 1) and hides every pane but the one labelled
// `spare`. Failures are ignored.
void hide_panes(std::string_view spare);
// Moves and sizes the pane (at least 200 x 120); never shows it.
Result<void> assistant_bounds(const std::string& host, const platform::ViewRect& rect);
Result<void> assistant_focus(const std::string& host);

// Panes are at least 200 x 120; a size that is no number takes the minimum.
platform::ViewRect pane_rect(const platform::ViewRect& rect);

// The Google page's profile: browser/google. Without a linked account an
// existing folder is first moved aside to "google-old-<Unix seconds>" (a
// failed move is ignored and the folder stays in use).
Result<std::filesystem::path> google_profile_dir(const std::filesystem::path& app_root, bool linked);

} // namespace tn::chat_model
