#pragma once

// The saved Moodle sign-in: moodle_login.dpapi (protected), the markers
// moodle_login.declined and moodle_login.failures, and the sign-in captured
// from the page in memory.

#include "records/result.h"
#include "src/moodle/session.h"
#include "src/state/app_paths.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tn::moodle {

Result<std::optional<MoodleLogin>> read_moodle_login(const state::AppState& paths);
Result<void> write_moodle_login(const state::AppState& paths, const MoodleLogin& login);
bool moodle_login_saved_file(const state::AppState& paths);
uint32_t moodle_login_failures(const state::AppState& paths);
uint32_t add_login_failure(const state::AppState& paths);
Result<void> reset_login_failures(const state::AppState& paths);
Result<void> set_login_declined(const state::AppState& paths, bool declined);
Result<void> replace_moodle_password(const state::AppState& paths, const std::string& password);
void forget_captured_login();

// The text as a JSON string literal.
std::string js_string(std::string_view text);
// Calls the page's __tessarineFillLogin when the page is https on `host`.
std::string fill_login_script(const MoodleLogin& login, bool force, std::string_view host);

Result<void> moodle_save_login(const state::AppState& paths);
Result<void> moodle_decline_login(const state::AppState& paths);
Result<void> moodle_clear_login(const state::AppState& paths);
Result<void> moodle_update_password(const state::AppState& paths, const std::string& password);

} // namespace tn::moodle
