/*
 * Links a Google account by opening a sign-in page in a child webview with a profile of its own,
 * reading the signed-in address back out of that page with a DevTools Runtime.evaluate call, and
 * storing it in google.json. google_show first marks a sign-in pending unless an address is
 * already linked, then either moves and shows the open view or creates one. An atomic flag stops
 * two concurrent shows from both creating the view. A generation counter raised by google_hide
 * lets a show that a hide overtook skip or close the view it made. google_capture stores a found
 * address and closes the page; google_forget deletes the file and closes the page.
 */
#include "src/chat_model/google.h"

#include "config/chat_sites.h"
#include "records/text/white_space.h"
#include "src/atomic/atomic_write.h"
#include "src/chat_model/bridge.h"
#include "src/chat_model/panes.h"
#include "src/chat_model/sites.h"

#include <atomic>
#include <cmath>
#include <curl/curl.h>

namespace tn::chat_model {

namespace {

constexpr const char* kRemoved = "Removed from this computer.";

// Set by the google_show that goes on to create the view; any other show arriving while it is set
// returns success without doing anything.
std::atomic<bool> g_page_opening { false };
// Raised by google_hide; google_show samples it before its slow steps and compares afterwards, so
// a hide issued meanwhile wins.
std::atomic<uint64_t> g_page_generation { 0 };

std::filesystem::path google_json(const state::AppState& paths)
{
    return paths.root / "google.json";
}

// ASCII only; upper-case letters never reach this test because normalize_google_email lower-cases
// first.
bool is_email_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-'
        || c == '.' || c == '@' || c == '_';
}

std::string account_page()
{
    return "https://" + config::chat_sites().google_account_host + "/personal-info";
}

// The continue target is percent-escaped so its ':' and '/' survive inside the query; if escaping
// fails the continue value is empty rather than an error.
std::string sign_in_page()
{
    std::string continue_to = account_page();
    char* escaped = curl_easy_escape(nullptr, continue_to.c_str(), static_cast<int>(continue_to.size()));
    std::string query = escaped ? escaped : "";
    curl_free(escaped);
    return "https://" + config::chat_sites().google_sign_in_host + "/ServiceLogin?continue=" + query;
}

void close_google_page()
{
    auto views = platform::child_webviews();
    if (views && views->exists(kGooglePageLabel))
        (void)views->close(kGooglePageLabel);
}

// Writes the address with pending false, which replaces any pending marker; a scan result that is
// not a plausible address becomes an error and nothing is written.
Result<std::string> remember_google_email(const state::AppState& paths, std::string_view text)
{
    auto email = normalize_google_email(text);
    if (!email)
        return Error("That page did not show a Google email address.");
    TRY(write_google_json(paths, app::Stored { *email, false }));
    return *email;
}

// A valid linked address is left untouched, so reopening the page never turns a link back into a
// pending sign-in.
Result<void> mark_google_pending(const state::AppState& paths)
{
    if (normalize_google_email(read_google_json(paths).email))
        return {};
    return write_google_json(paths, app::Stored { "", true });
}

// Clears the opening flag however google_show ends.
struct OpeningFlag {
    ~OpeningFlag() { g_page_opening.store(false, std::memory_order_release); }
};

} // namespace

// A missing file and an unparsable one both give the default record, so callers never see a read
// error.
app::Stored read_google_json(const state::AppState& paths)
{
    auto bytes = atomic::read_file_bytes(google_json(paths));
    if (!bytes)
        return {};
    auto stored = app::read_stored(bytes.value());
    return stored ? stored.value() : app::Stored {};
}

Result<void> write_google_json(const state::AppState& paths, const app::Stored& stored)
{
    TRY(state::ensure_app_dirs(paths));
    auto written = atomic::write_file_atomic(google_json(paths), app::write_stored_pretty(stored), atomic::Backup::No);
    if (!written)
        return written.error().whole();
    return {};
}

std::optional<std::string> normalize_google_email(std::string_view text)
{
    std::string email = std::string(text::trim_white_space(text));
    for (char& c : email)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    size_t at = email.find('@');
    // The space test runs after trimming, so only inner spaces reject; tabs and other characters
    // are rejected by the character loop below.
    if (at == std::string::npos || at == 0 || email.size() > 200 || email.find(' ') != std::string::npos)
        return std::nullopt;
    std::string_view domain = std::string_view(email).substr(at + 1);
    if (domain.empty() || domain.find('.') == std::string_view::npos || domain.front() == '.' || email.back() == '.')
        return std::nullopt;
    for (char c : email)
        if (!is_email_char(c))
            return std::nullopt;
    return email;
}

// A valid address counts as linked and hides any pending flag; pending is reported only when no
// address is linked.
app::GoogleStatus google_status(const state::AppState& paths)
{
    app::Stored stored = read_google_json(paths);
    if (auto email = normalize_google_email(stored.email))
        return { true, false, *email };
    return { false, stored.pending, "" };
}

std::string google_forget(const state::AppState& paths)
{
    std::error_code ignored;
    // The error_code overload keeps a missing file or a failed removal from throwing.
    std::filesystem::remove(google_json(paths), ignored);
    close_google_page();
    return kRemoved;
}

void google_hide()
{
    // Raised before closing so a google_show still creating the view sees the change and closes
    // what it made.
    g_page_generation.fetch_add(1);
    close_google_page();
}

Result<void> google_show(const state::AppState& paths, const platform::ViewRect& rect)
{
    TRY(mark_google_pending(paths));
    // NaN or anything under 200 becomes 200; for example w 150 and h NaN give a 200 x 200 view,
    // while x and y pass through unchanged.
    auto at_least_200 = [](double value) { return std::isnan(value) || value < 200 ? 200.0 : value; };
    platform::ViewRect placed { rect.x, rect.y, at_least_200(rect.w), at_least_200(rect.h) };
    auto views = platform::child_webviews();
    // An open view is only moved (in logical units) and shown; the opening flag and generation
    // play no part on this path.
    if (views && views->exists(kGooglePageLabel)) {
        TRY(views->place(kGooglePageLabel, placed, platform::Units::Logical));
        return views->show(kGooglePageLabel);
    }
    // exchange returns the previous value, so only the first concurrent caller goes past this
    // point.
    if (g_page_opening.exchange(true))
        return {};
    OpeningFlag clear_when_done;
    uint64_t generation = g_page_generation.load();
    // The profile folder depends on whether an address is already linked.
    std::filesystem::path profile = TRY(google_profile_dir(paths.root, google_status(paths).linked));
    if (g_page_generation.load() != generation)
        return {};
    if (!views)
        return main_window_missing_error();
    platform::ChildViewSpec spec;
    spec.label = std::string(kGooglePageLabel);
    spec.address = sign_in_page();
    spec.profile_folder = profile;
    spec.user_agent = std::string(kPaneUserAgent);
    spec.rect = placed;
    spec.on_new_window = [](const std::string&) { return true; };
    TRY(views->create(spec));
    // A hide that arrived while the view was being created closes it at once; the call still
    // reports success.
    if (g_page_generation.load() != generation)
        close_google_page();
    return {};
}

Result<std::string> google_capture(const state::AppState& paths)
{
    auto view = find_webview(kGooglePageLabel);
    if (!view)
        return Error("The Google window is closed. Sign in with Google again.");
    json::Object params;
    params.set("expression", json::Value(google_address_scan_script()));
    params.set("returnByValue", json::Value(true));
    // returnByValue makes the script's string come back inside result.value; any other shape reads
    // as empty text.
    json::Value answer = TRY(devtools_call(*view, "Runtime.evaluate", json::Value(std::move(params))));
    const json::Value* result = answer.find("result");
    const json::Value* value = result ? result->find("value") : nullptr;
    std::string text
        = value && value->is_string() ? std::string(text::trim_white_space(value->as_string())) : std::string();
    // With no address found, the view goes to the account page so that the next capture can read
    // the address there.
    if (text.empty()) {
        auto views = platform::child_webviews();
        if (views)
            TRY(views->load(kGooglePageLabel, account_page()));
        return Error("Sign in on the Google page, then click Use this Google account again.");
    }
    std::string email = TRY(remember_google_email(paths, text));
    close_google_page();
    return email;
}

std::string_view google_address_scan_script()
{
    return R"JS((() => {
  const pattern = /[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/;
  const first = (text) => { const match = pattern.exec(String(text || "")); return match ? match[0] : ""; };
  for (const el of document.querySelectorAll("[data-email], [data-identifier]")) {
    const found = first(el.getAttribute("data-email") || el.getAttribute("data-identifier"));
    if (found) return found;
  }
  for (const el of document.querySelectorAll("[aria-label]")) {
    const found = first(el.getAttribute("aria-label"));
    if (found) return found;
  }
  if (document.body) {
    const found = first(String(document.body.innerText || "").slice(0, 8000));
    if (found) return found;
  }
  return "";
})())JS";
}

} // namespace tn::chat_model
