#pragma once

// Two-factor codes in the Moodle pane: the saved key (moodle_totp.dpapi),
// its commands, the automatic fill and the small log moodle-2fa-log.txt.

#include "records/result.h"
#include "src/state/app_paths.h"

#include <optional>
#include <string>

namespace tn::moodle {

struct TotpNow {
    std::string code;
    uint64_t left = 0;
};

Result<std::optional<std::string>> read_totp_secret(const state::AppState& paths);
Result<void> write_totp_secret(const state::AppState& paths, const std::string& key);
Result<void> save_totp_key(const std::string& key);

Result<void> moodle_save_totp(const std::string& secret);
Result<TotpNow> moodle_totp_code(const state::AppState& paths);
Result<void> moodle_totp_fill();
Result<void> moodle_submit_otp(const std::string& code);
Result<void> moodle_totp_setup(bool on);
Result<void> moodle_clear_totp(const state::AppState& paths);
bool moodle_totp_saved(const state::AppState& paths);

// Thread body of automatic attempt `attempt`.
void auto_fill_totp(const std::string& key, uint64_t attempt);
void log_2fa(const std::string& text);

} // namespace tn::moodle
