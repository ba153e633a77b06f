/*
 * Holds the one process-wide Session of the sign-in automation and puts it back to a fresh state
 * for tests. session() builds it on first use with a real sleep and a spawner that runs work on a
 * detached thread. reset_session restores the same defaults, so code after a reset sees what a new
 * process would. Events go out only while an application handle is set.
 */
#include "src/moodle/session.h"

#include "records/text/white_space.h"

#include <thread>

namespace tn::moodle {

namespace {

void default_sleep(std::chrono::seconds wait)
{
    std::this_thread::sleep_for(wait);
}

void default_spawn(std::function<void()> work)
{
    try {
        std::thread(std::move(work)).detach();
    } catch (const std::system_error&) {
        // No thread: this attempt is lost; the page's next report decides again.
    }
}

} // namespace

bool MoodleLogin::present() const
{
    return !text::trim_white_space(user).empty() && !pass.empty();
}

Session& session()
{
    // Allocated once and never deleted, so the session stays usable even while other statics are
    // being destroyed at exit.
    static Session* instance = [] {
        auto* made = new Session();
        made->sleep = default_sleep;
        made->spawn = default_spawn;
        return made;
    }();
    return *instance;
}

void reset_session()
{
    Session& s = session();
    {
        // The captured sign-in is the one field guarded by the mutex, so it is cleared under the
        // lock; the atomics are reset without it.
        std::scoped_lock lock(s.captured_mutex);
        s.captured_sign_in.reset();
    }
    s.sign_in_page_handled = false;
    s.moodle_login_page_handled = false;
    s.totp_setup_mode = false;
    s.auto_code_count = 0;
    s.last_totp_window = 0;
    s.clock = totp::system_clock();
    s.sleep = default_sleep;
    s.spawn = default_spawn;
}

void emit_moodle_msg(const json::Value& payload)
{
    if (platform::AppHandle* app = session().app.load())
        app->emit("moodle-msg", payload, platform::EventTarget::Everywhere);
}

} // namespace tn::moodle
