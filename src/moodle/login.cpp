/*
 * Keeps the saved Moodle sign-in in the app root. moodle_login.dpapi holds a protected JSON object
 * {user, pass}. moodle_login.declined holds "1" once saving was refused. moodle_login.failures
 * holds a decimal count. A sign-in captured from the page waits in session().captured_sign_in,
 * under captured_mutex, until it is saved, declined or cleared. Writing a login clears both
 * markers. Changing the password can refill the sign-in page with a script that runs only over
 * https on the sign-in host.
 */
#include "src/moodle/login.h"

#include "records/json/reader.h"
#include "records/json/writer.h"
#include "records/text/white_space.h"
#include "src/moodle/address.h"
#include "src/moodle/dpapi_store.h"
#include "src/moodle/pane.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace tn::moodle {

namespace {

std::filesystem::path login_file(const state::AppState& paths)
{
    return paths.root / "moodle_login.dpapi";
}

std::filesystem::path declined_file(const state::AppState& paths)
{
    return paths.root / "moodle_login.declined";
}

std::filesystem::path failures_file(const state::AppState& paths)
{
    return paths.root / "moodle_login.failures";
}

// The file is overwritten in place, with no staging. errno is captured right after fwrite so
// fclose cannot change it. A close failure counts only when the write itself succeeded.
Result<void> write_plain(const std::filesystem::path& file, const std::string& text)
{
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return Error(state::os_error_text(errno));
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    int failure = errno;
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (!ok)
        return Error(state::os_error_text(failure));
    return {};
}

// symlink_status makes a dangling link count as present, and the link itself is removed rather
// than its target. A missing file is success.
Result<void> delete_if_present(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        return {};
    if (!std::filesystem::remove(file, error) && error)
        return Error(state::os_error_text(error.value()));
    return {};
}

} // namespace

// A missing or non-regular file reads as nothing. Both fields must exist and be strings, and extra
// fields are ignored. A login that is not present() also reads as nothing, not as an error.
Result<std::optional<MoodleLogin>> read_moodle_login(const state::AppState& paths)
{
    auto plain = TRY(dpapi_read(login_file(paths)));
    if (!plain)
        return std::optional<MoodleLogin>();
    json::Value value = TRY(json::parse(*plain));
    if (!value.is_object())
        return Error("invalid type: " + json::describe_unexpected(value) + ", expected struct MoodleLogin");
    const json::Value* user = value.find("user");
    const json::Value* pass = value.find("pass");
    if (!user)
        return Error("missing field `user`");
    if (!pass)
        return Error("missing field `pass`");
    if (!user->is_string() || !pass->is_string())
        return Error("invalid type: expected a string");
    MoodleLogin login { user->as_string(), pass->as_string() };
    if (!login.present())
        return std::optional<MoodleLogin>();
    return std::optional<MoodleLogin>(std::move(login));
}

// Order: validate, make the folders, seal the compact JSON, then store it. Failures to clear the
// markers are ignored, so a stored login still reports success.
Result<void> write_moodle_login(const state::AppState& paths, const MoodleLogin& login)
{
    if (!login.present())
        return Error("Username and password are required.");
    TRY(state::ensure_app_dirs(paths));
    json::Object record;
    record.set("user", json::Value(login.user));
    record.set("pass", json::Value(login.pass));
    std::string box = TRY(dpapi_protect(json::write_compact(json::Value(std::move(record)))));
    TRY(dpapi_store_write(login_file(paths), box));
    (void)set_login_declined(paths, false);
    (void)reset_login_failures(paths);
    return {};
}

bool moodle_login_saved_file(const state::AppState& paths)
{
    return regular_file_at(login_file(paths));
}

// Anything unreadable or malformed counts as 0. White space is trimmed and one leading '+' is
// allowed. At most 10 digits are accepted, which fits in uint64 without overflow, and values above
// UINT32_MAX give 0. Examples: " 3\n" gives 3, "-1" gives 0, "4294967296" gives 0.
uint32_t moodle_login_failures(const state::AppState& paths)
{
    if (!regular_file_at(failures_file(paths)))
        return 0;
    std::ifstream in(failures_file(paths), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A stream failure other than reaching the end of the file gives 0.
    if (!in && !in.eof())
        return 0;
    std::string whole = text.str();
    std::string_view digits = text::trim_white_space(whole);
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 10)
        return 0;
    uint64_t count = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        count = count * 10 + static_cast<uint64_t>(c - '0');
    }
    return count > UINT32_MAX ? 0 : static_cast<uint32_t>(count);
}

// The count saturates at UINT32_MAX. The new count is returned even when the folders cannot be
// made or the file cannot be written.
uint32_t add_login_failure(const state::AppState& paths)
{
    uint32_t count = moodle_login_failures(paths);
    if (count < UINT32_MAX)
        ++count;
    if (state::ensure_app_dirs(paths))
        (void)write_plain(failures_file(paths), std::to_string(count));
    return count;
}

Result<void> reset_login_failures(const state::AppState& paths)
{
    return delete_if_present(failures_file(paths));
}

Result<void> set_login_declined(const state::AppState& paths, bool declined)
{
    TRY(state::ensure_app_dirs(paths));
    if (declined)
        return write_plain(declined_file(paths), "1");
    return delete_if_present(declined_file(paths));
}

// The trimmed password replaces the saved one, which must already exist. The user is kept.
Result<void> replace_moodle_password(const state::AppState& paths, const std::string& password)
{
    std::string_view trimmed = text::trim_white_space(password);
    if (trimmed.empty())
        return Error("Password cannot be empty.");
    auto saved = TRY(read_moodle_login(paths));
    if (!saved)
        return Error("No saved Moodle sign-in was found.");
    saved->pass = std::string(trimmed);
    return write_moodle_login(paths, *saved);
}

void forget_captured_login()
{
    std::scoped_lock lock(session().captured_mutex);
    session().captured_sign_in.reset();
}

// json::append_string_literal escapes quotes and backslashes, so the text can be embedded directly
// in a script.
std::string js_string(std::string_view text)
{
    std::string out;
    json::append_string_literal(out, text);
    return out;
}

// The page checks its own protocol and hostname before calling __tessarineFillLogin. force becomes
// a literal true or false, and any exception is swallowed inside the page.
std::string fill_login_script(const MoodleLogin& login, bool force, std::string_view host)
{
    return "(function(){try{if(location.protocol!=='https:'||location.hostname!==" + js_string(host)
        + ")return;if(typeof window.__tessarineFillLogin==='function')window.__tessarineFillLogin("
        + js_string(login.user) + "," + js_string(login.pass) + "," + (force ? "true" : "false") + ");}catch(e){}})();";
}

// The swap under the lock empties the capture, so it is consumed even when the write fails.
Result<void> moodle_save_login(const state::AppState& paths)
{
    std::optional<MoodleLogin> captured;
    {
        std::scoped_lock lock(session().captured_mutex);
        captured.swap(session().captured_sign_in);
    }
    if (!captured)
        return Error("No sign-in was captured yet. Sign in once, then try Save again.");
    return write_moodle_login(paths, *captured);
}

Result<void> moodle_decline_login(const state::AppState& paths)
{
    forget_captured_login();
    return set_login_declined(paths, true);
}

// The files are deleted in order, and the first failure stops the rest, leaving them in place.
Result<void> moodle_clear_login(const state::AppState& paths)
{
    forget_captured_login();
    TRY(delete_if_present(login_file(paths)));
    TRY(delete_if_present(declined_file(paths)));
    TRY(delete_if_present(failures_file(paths)));
    return {};
}

// The password is rewritten first, and the handled flag is cleared so a later load of the sign-in
// page fills again. With no pane, or a shown page that is not the sign-in page, the pane goes to
// the default start address instead. Otherwise the form is filled with force true, and
// "login-auto" is emitted only if the script ran.
Result<void> moodle_update_password(const state::AppState& paths, const std::string& password)
{
    if (text::trim_white_space(password).empty())
        return Error("Password cannot be empty.");
    TRY(replace_moodle_password(paths, password));
    session().sign_in_page_handled = false;
    if (!pane_exists())
        return moodle_nav(moodle_site().default_start_address);
    std::optional<std::string> shown = pane_committed_address();
    auto address = shown ? parse_address(*shown) : Result<Address>(Error("no address"));
    if (!address || !is_sign_in_page(address.value()))
        return moodle_nav(moodle_site().default_start_address);
    // The login is read again, so it carries the new password.
    auto saved = read_moodle_login(paths);
    if (!saved || !saved.value())
        return {};
    // Only the sign-in host's own page gets the password.
    if (evaluate_with_secret(
            fill_login_script(*saved.value(), true, moodle_site().sign_in_host), moodle_site().sign_in_host))
        emit_moodle_msg(json::Object::from_members({ { "type", json::Value("login-auto") } }));
    return {};
}

} // namespace tn::moodle
