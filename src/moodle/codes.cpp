/*
 * Keeps the two-factor key DPAPI-protected in moodle_totp.dpapi under the app root and turns it
 * into codes using the session clock. Steps are 30 seconds; step × 30 gives the Unix time that
 * totp_code receives. Codes reach pages only through evaluate_with_secret: the confirm call on the
 * campus portal host, the fill call on the sign-in host. session().last_totp_window holds the
 * highest step already sent, so auto_fill_totp waits for a later step rather than send a code
 * twice. log_2fa appends timestamped lines to moodle-2fa-log.txt.
 */
#include "src/moodle/codes.h"

#include "records/text/white_space.h"
#include "src/atomic/private_log.h"
#include "src/moodle/dpapi_store.h"
#include "src/moodle/pane.h"
#include "src/moodle/session.h"
#include "src/moodle/site_config.h"
#include "src/totp/totp.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace tn::moodle {

namespace {

std::filesystem::path totp_file(const state::AppState& paths)
{
    return paths.root / "moodle_totp.dpapi";
}

// Raises the step and never lowers it. A failed compare_exchange_weak reloads seen, so concurrent
// callers leave the largest step.
void raise_last_window(uint64_t window)
{
    std::atomic<uint64_t>& last = session().last_totp_window;
    uint64_t seen = last.load();
    while (seen < window && !last.compare_exchange_weak(seen, window)) { }
}

std::string page_call(const char* function, const std::string& code)
{
    // page_call("f", "123456") gives `f && f("123456");`, so a page without the function does
    // nothing instead of throwing.
    return std::string(function) + " && " + function + "(\"" + code + "\");";
}

Result<std::string> code_now(const std::string& key, uint64_t& window)
{
    totp::Window now = TRY(totp::totp_window(session().clock));
    // The step number is written back to the caller so it can be marked as used.
    window = now.step;
    return totp::totp_code(key, now.step * 30);
}

} // namespace

Result<std::optional<std::string>> read_totp_secret(const state::AppState& paths)
{
    auto plain = TRY(dpapi_read(totp_file(paths)));
    // A missing file or empty plaintext means no key, not an error.
    if (!plain || plain->empty())
        return std::optional<std::string>();
    return plain;
}

Result<void> write_totp_secret(const state::AppState& paths, const std::string& key)
{
    TRY(state::ensure_app_dirs(paths));
    std::string box = TRY(dpapi_protect(key));
    return dpapi_store_write(totp_file(paths), box);
}

Result<void> save_totp_key(const std::string& key)
{
    TRY(write_totp_secret(state::app_paths(), key));
    // A new key gets fresh automatic attempts.
    session().auto_code_count = 0;
    log_2fa("key saved");
    emit_moodle_msg(json::Value(json::Object::from_members({ { "type", json::Value("totp-found") } })));
    return moodle_totp_fill();
}

Result<void> moodle_save_totp(const std::string& secret)
{
    return save_totp_key(TRY(totp::parse_totp_key(secret)));
}

Result<TotpNow> moodle_totp_code(const state::AppState& paths)
{
    auto key = TRY(read_totp_secret(paths));
    if (!key)
        return Error("No two-factor key is saved.");
    totp::Window now = TRY(totp::totp_window(session().clock));
    return TotpNow { TRY(totp::totp_code(*key, now.step * 30)), now.left };
}

Result<void> moodle_totp_fill()
{
    auto key = TRY(read_totp_secret(state::app_paths()));
    if (!key)
        return Error("No two-factor key is saved.");
    uint64_t window = 0;
    std::string code = TRY(code_now(*key, window));
    // Marked used before sending, so an automatic fill in the same step waits for the next one.
    raise_last_window(window);
    // The enrolment page of the campus portal alone gets the code.
    (void)evaluate_with_secret(page_call("window.__tessarineTotpConfirm", code), moodle_site().campus_portal_host);
    return {};
}

Result<void> moodle_submit_otp(const std::string& code)
{
    std::string_view trimmed = text::trim_white_space(code);
    // " 123456 " trims to "123456" and passes. Six to eight digits are accepted, although the
    // message names six.
    bool digits = trimmed.size() >= 6 && trimmed.size() <= 8
        && std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits)
        return Error("Enter the 6-digit code from your authenticator app.");
    (void)evaluate_with_secret(
        page_call("window.__tessarineFillOtp", std::string(trimmed)), moodle_site().sign_in_host);
    return {};
}

Result<void> moodle_totp_setup(bool on)
{
    session().totp_setup_mode = on;
    // Both switching on and off reset the attempt count; only switching on opens the setup page.
    session().auto_code_count = 0;
    if (on)
        return moodle_nav(moodle_site().totp_setup_address);
    return {};
}

Result<void> moodle_clear_totp(const state::AppState& paths)
{
    return remove_if_present(totp_file(paths));
}

bool moodle_totp_saved(const state::AppState& paths)
{
    return regular_file_at(totp_file(paths));
}

void auto_fill_totp(const std::string& key, uint64_t attempt)
{
    Session& s = session();
    auto now = totp::totp_window(s.clock);
    if (!now)
        return;
    uint64_t window = now.value().step;
    bool used = window <= s.last_totp_window.load();
    // With under 4 seconds left, or a step already sent, it sleeps until just past the step's end.
    // With 2 seconds left it waits 3 and takes the step read then. A clock error ends the attempt
    // silently.
    if (now.value().left < 4 || used) {
        uint64_t wait = now.value().left + 1;
        log_2fa("attempt " + std::to_string(attempt) + ": waiting " + std::to_string(wait)
            + "s for a fresh code (reused=" + (used ? "true" : "false") + ")");
        s.sleep(std::chrono::seconds(wait));
        auto later = totp::totp_window(s.clock);
        if (!later)
            return;
        window = later.value().step;
    }
    auto code = totp::totp_code(key, window * 30);
    if (!code)
        return;
    raise_last_window(window);
    log_2fa("attempt " + std::to_string(attempt) + ": sent the code for step " + std::to_string(window));
    (void)evaluate_with_secret(page_call("window.__tessarineFillOtp", code.value()), moodle_site().sign_in_host);
}

void log_2fa(const std::string& text)
{
    std::filesystem::path file = state::app_paths().root / "moodle-2fa-log.txt";
    std::error_code error;
    // A log grown past 200,000 bytes is deleted whole before the next line is written.
    if (std::filesystem::is_regular_file(file, error) && std::filesystem::file_size(file, error) > 200'000 && !error)
        std::filesystem::remove(file, error);
    auto seconds = session().clock();
    // The timestamp is 0 when the clock fails or reports a non-positive time.
    std::string line = std::to_string(seconds && seconds.value() > 0 ? seconds.value() : 0) + " " + text + "\n";
    atomic::write_private_log(file, line);
}

} // namespace tn::moodle
