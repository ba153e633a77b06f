#pragma once

// The Moodle pane: the child view "moodle" of window "main", its commands,
// where it may navigate, what its page loads trigger, and outside links.

#include "records/result.h"
#include "src/platform/child_webviews.h"
#include "src/state/app_paths.h"

#include <optional>
#include <string>

namespace tn::moodle {

inline constexpr const char* kPaneLabel = "moodle";
inline constexpr size_t kMaxScriptBytes = 500'000;

struct Bounds {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

std::string moodle_start_address(const std::string& requested);
// True when this call made the pane.
Result<bool> ensure_moodle_webview(const std::filesystem::path& app_root, const std::string& url, const Bounds& bounds);
Result<void> moodle_warm_start(const state::AppState& paths);

void moodle_hide();
Result<void> moodle_bounds(const Bounds& bounds);
Result<void> moodle_nav(const std::string& url);
Result<void> moodle_back();
Result<void> moodle_reload();
Result<void> moodle_eval(const std::string& script);
bool moodle_suggest(const std::string& path);
Result<void> moodle_open_external(const std::string& text);

bool pane_exists();
std::optional<std::string> pane_committed_address();
// Runs a script carrying a secret only while the pane's committed page is
// https on exactly `host`; false when it did not run (also without a pane).
bool evaluate_with_secret(const std::string& script, const std::string& host);

// The pane's handlers (toolkit's thread).
bool moodle_navigation_filter(const platform::NavigationRequest& request);
bool moodle_new_window(const std::string& address);
void moodle_page_load(platform::LoadPhase phase, const std::string& address);
void moodle_login_hook(const std::string& address);

// The initialization script and the login hook with this build's hosts.
std::string moodle_init_script();
std::string login_hook_script();

} // namespace tn::moodle
