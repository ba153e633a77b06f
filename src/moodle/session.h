#pragma once

// The process-wide state of the Moodle pane's sign-in automation, and the
// clock, sleep and event sink it uses (tests put their own in place).

#include "records/json/value.h"
#include "src/platform/app_handle.h"
#include "src/totp/totp.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace tn::moodle {

struct MoodleLogin {
    std::string user;
    std::string pass;
    // A user name that is not only white space, and a password.
    bool present() const;
};

struct Session {
    std::mutex captured_mutex;
    std::optional<MoodleLogin> captured_sign_in;
    std::atomic<bool> sign_in_page_handled { false };
    std::atomic<bool> moodle_login_page_handled { false };
    std::atomic<bool> totp_setup_mode { false };
    std::atomic<uint64_t> auto_code_count { 0 };
    std::atomic<uint64_t> last_totp_window { 0 };

    totp::Clock clock = totp::system_clock();
    std::function<void(std::chrono::seconds)> sleep;
    // Starts a thread of its own for the automatic code; tests may run it at once.
    std::function<void(std::function<void()>)> spawn;
    // The running application, for "moodle-msg"; null: events go nowhere.
    std::atomic<platform::AppHandle*> app { nullptr };
};

Session& session();
// Back to the state of a fresh process (tests).
void reset_session();

// "moodle-msg" to every page; failures are ignored.
void emit_moodle_msg(const json::Value& payload);

} // namespace tn::moodle
