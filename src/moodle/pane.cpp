/*
 * Manages the single child web view labelled kPaneLabel. ensure_moodle_webview creates it with the
 * init script and handlers for navigation, new windows, loads, downloads and page messages, or
 * places and shows the existing one. Each operation looks up platform::child_webviews() afresh,
 * and most quietly succeed when the pane is gone. The navigation and pop-up filters keep pane
 * addresses inside the view, drop message-host and framework addresses, and pass outside http(s)
 * addresses to moodle_open_external. After each finished load, moodle_login_hook injects the
 * scripts and drives automatic sign-in using the session flags and the failure count.
 */
#include "src/moodle/pane.h"

#include "records/text/ascii.h"
#include "src/moodle/address.h"
#include "src/moodle/channel.h"
#include "src/moodle/codes.h"
#include "src/moodle/downloads.h"
#include "src/moodle/dpapi_store.h"
#include "src/moodle/login.h"
#include "src/moodle/page_script_texts.h"
#include "src/moodle/session.h"
#include "src/platform/opener.h"

#include <algorithm>
#include <thread>

namespace tn::moodle {

namespace {

constexpr auto kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                            "Chrome/131.0.0.0 Safari/537.36";

// The size never drops below 200x120: {10,20,50,50} gives {10,20,200,120}.
platform::ViewRect shown_rect(const Bounds& bounds)
{
    return { bounds.x, bounds.y, std::max(bounds.w, 200.0), std::max(bounds.h, 120.0) };
}

// The view is placed before it is shown, so it appears at the new rectangle.
Result<void> place_and_show(platform::ChildWebViews& views, const Bounds& bounds)
{
    TRY(views.place(kPaneLabel, shown_rect(bounds), platform::Units::Logical));
    return views.show(kPaneLabel);
}

json::Value message(std::initializer_list<json::Object::Member> members)
{
    return json::Value(json::Object::from_members(members));
}

} // namespace

std::string moodle_init_script()
{
    return std::string(moodle_init_text());
}

// Three placeholders in the hook script are replaced with the site configuration's values.
std::string login_hook_script()
{
    const MoodleSiteConfig& site = moodle_site();
    std::string text(moodle_login_hook_text());
    text = text::replace_all(std::move(text), "__TN_SIGN_IN_HOST__", site.sign_in_host);
    text = text::replace_all(std::move(text), "__TN_FEDERATION_DOMAIN__", site.federation_domain);
    return text::replace_all(std::move(text), "__TN_UNIVERSITY_DOMAIN__", site.university_domain);
}

// An address that does not parse, or is not a pane address, gives the default start address.
std::string moodle_start_address(const std::string& requested)
{
    auto address = parse_address(requested);
    if (address && is_pane_address(address.value()))
        return address.value().normal;
    return moodle_site().default_start_address;
}

// Returns true only when the view was created. An existing view is placed and shown again, and url
// is ignored. The profile folder and start address are checked before the missing-window test, so
// their errors come first.
Result<bool> ensure_moodle_webview(const std::filesystem::path& app_root, const std::string& url, const Bounds& bounds)
{
    std::string start = moodle_start_address(url);
    std::shared_ptr<platform::ChildWebViews> views = platform::child_webviews();
    if (views && views->exists(kPaneLabel)) {
        TRY(place_and_show(*views, bounds));
        return false;
    }
    std::filesystem::path profile = TRY(state::browser_profile_folder(app_root, "moodle"));
    TRY(parse_address(start));
    if (!views)
        return Error("main window is missing");
    platform::ChildViewSpec spec;
    spec.label = kPaneLabel;
    spec.address = start;
    spec.profile_folder = profile;
    spec.user_agent = kUserAgent;
    spec.rect = shown_rect(bounds);
    spec.init_script = moodle_init_script();
    spec.on_navigation = moodle_navigation_filter;
    spec.on_new_window = moodle_new_window;
    spec.on_load = moodle_page_load;
    spec.on_download = moodle_download_starting;
    // Only messages prefixed "TN1" are queued, without the prefix, together with the committed
    // address.
    spec.on_page_message = [](const std::string& text, const std::string& committed) {
        if (text.starts_with("TN1"))
            queue_page_message(text.substr(3), committed);
    };
    TRY(views->create(spec));
    return true;
}

// The pane is made in advance only when a login is saved, at most two failures are counted, and no
// pane exists. It is created far off screen, and a new view is then hidden.
Result<void> moodle_warm_start(const state::AppState& paths)
{
    if (!moodle_login_saved_file(paths) || moodle_login_failures(paths) > 2 || pane_exists())
        return {};
    bool made = TRY(ensure_moodle_webview(paths.root, moodle_site().default_start_address, { -8000, -8000, 8, 8 }));
    if (made)
        moodle_hide();
    return {};
}

// The view is moved off screen at 1x1 before hiding; both results are ignored.
void moodle_hide()
{
    std::shared_ptr<platform::ChildWebViews> views = platform::child_webviews();
    if (!views || !views->exists(kPaneLabel))
        return;
    (void)views->place(kPaneLabel, { -8000, -8000, 1, 1 }, platform::Units::Logical);
    (void)views->hide(kPaneLabel);
}

Result<void> moodle_bounds(const Bounds& bounds)
{
    std::shared_ptr<platform::ChildWebViews> views = platform::child_webviews();
    if (!views || !views->exists(kPaneLabel))
        return {};
    return place_and_show(*views, bounds);
}

// Non-pane addresses go to the external browser instead. With no pane, nothing loads and the call
// succeeds.
Result<void> moodle_nav(const std::string& url)
{
    Address address = TRY(parse_address(url));
    if (!is_pane_address(address))
        return moodle_open_external(address.normal);
    std::shared_ptr<platform::ChildWebViews> views = platform::child_webviews();
    if (!views || !views->exists(kPaneLabel))
        return {};
    return views->load(kPaneLabel, address.normal);
}

Result<void> moodle_back()
{
    return moodle_eval("history.back()");
}

Result<void> moodle_reload()
{
    std::shared_ptr<platform::ChildWebViews> views = platform::child_webviews();
    if (!views || !views->exists(kPaneLabel))
        return {};
    return views->reload(kPaneLabel);
}

// The size check comes first, so an oversized script fails even with no pane.
Result<void> moodle_eval(const std::string& script)
{
    if (script.size() > kMaxScriptBytes)
        return Error("Script is too large.");
    std::shared_ptr<platform::ChildWebViews> views = platform::child_webviews();
    if (!views || !views->exists(kPaneLabel))
        return {};
    return views->evaluate(kPaneLabel, script);
}

// True when any whole path component is "lectures" in any ASCII case. "C:/x/Lectures/a.pdf" is
// true, and "lectures2" is not.
bool moodle_suggest(const std::string& path)
{
    for (const auto& part : std::filesystem::path(path)) {
        if (text::ascii_iequals(part.string(), "lectures"))
            return true;
    }
    return false;
}

// A double quote or a control character (C0, DEL, C1) anywhere in the text.
bool refused_character(const std::string& text)
{
    // C1 controls U+0080..U+009F are the UTF-8 pairs 0xC2 0x80..0x9F, so the byte after 0xC2 is
    // tested.
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        bool c1_control = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80
            && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c == '"' || c < 0x20 || c == 0x7F || c1_control)
            return true;
    }
    return false;
}

// A parse failure gets this wording only when a refused character is present; otherwise the
// parser's own error is returned. A parsed address must then be http(s), not a framework or
// message-host address, and free of refused characters before the opener runs.
Result<void> moodle_open_external(const std::string& text)
{
    auto parsed = parse_address(text);
    // The URL parser refuses some of these characters itself; the answer stays ours.
    if (!parsed && refused_character(text))
        return Error("That address cannot be opened.");
    Address address = TRY(std::move(parsed));
    if (address.scheme != "http" && address.scheme != "https")
        return Error("Only http(s) links open in the browser.");
    if (is_framework_address(address) || address.host == moodle_site().message_host || refused_character(text))
        return Error("That address cannot be opened.");
    // An argument vector: nothing of the address is read by a shell.
    return platform::opener()->open_address(text);
}

bool pane_exists()
{
    std::shared_ptr<platform::ChildWebViews> views = platform::child_webviews();
    return views && views->exists(kPaneLabel);
}

std::optional<std::string> pane_committed_address()
{
    std::shared_ptr<platform::ChildWebViews> views = platform::child_webviews();
    // With no view set, there is no committed address.
    return views ? views->committed_address(kPaneLabel) : std::nullopt;
}

// The predicate is checked against the committed address when the script is evaluated. The host is
// copied into it. The result is false when there are no views, the call fails, or the script did
// not run.
bool evaluate_with_secret(const std::string& script, const std::string& host)
{
    std::shared_ptr<platform::ChildWebViews> views = platform::child_webviews();
    if (!views)
        return false;
    auto ran = views->evaluate_if(kPaneLabel, script, [host](const std::string& committed) {
        auto address = parse_address(committed);
        return address && is_https_on(address.value(), host);
    });
    return ran && ran.value();
}

// The engine does not tell a frame's navigation from the page's, so an
// address never carries a page message: messages come only through the top
// frame's script-message channel (on_page_message).
bool moodle_navigation_filter(const platform::NavigationRequest& request)
{
    // Unparseable, message-host and framework addresses are refused, and about: is allowed. Pane
    // http(s) addresses load in place. Any other scheme is refused without opening anything.
    auto address = parse_address(request.address);
    if (!address)
        return false;
    if (address.value().host == moodle_site().message_host || is_framework_address(address.value()))
        return false;
    if (address.value().scheme == "about")
        return true;
    if (address.value().scheme == "http" || address.value().scheme == "https") {
        if (is_pane_address(address.value()))
            return true;
        // Frames of outside sites are not shown; only what the user clicked goes to the browser.
        if (request.user_gesture)
            (void)moodle_open_external(address.value().normal);
        return false;
    }
    return false;
}

// Always returns false, so no new window is ever made. Pane addresses load into the pane, other
// non-framework addresses open externally, and message-host addresses are dropped.
bool moodle_new_window(const std::string& text)
{
    auto address = parse_address(text);
    if (!address)
        return false;
    if (address.value().host == moodle_site().message_host) {
        // Nothing: no message travels by address.
    } else if (is_pane_address(address.value())) {
        std::string normal = address.value().normal;
        try {
            // The load runs on a detached thread, which looks up the pane again for itself.
            std::thread([normal] {
                if (auto views = platform::child_webviews(); views && views->exists(kPaneLabel))
                    (void)views->load(kPaneLabel, normal);
            }).detach();
        } catch (const std::system_error&) {
            // Without a thread the pop-up is only refused.
        }
    } else if (!is_framework_address(address.value())) {
        (void)moodle_open_external(address.value().normal);
    }
    return false;
}

// Each phase is reported to the app. A finished load runs the login hook. A started load clears
// the handled flag of a sign-in or Moodle login page, so each new visit can be handled once.
void moodle_page_load(platform::LoadPhase phase, const std::string& text)
{
    bool finished = phase == platform::LoadPhase::Finished;
    const char* name = finished ? "finished" : phase == platform::LoadPhase::Failed ? "failed" : "started";
    emit_moodle_msg(
        message({ { "type", json::Value("page") }, { "phase", json::Value(name) }, { "url", json::Value(text) } }));
    if (phase == platform::LoadPhase::Failed)
        return;
    if (finished) {
        moodle_login_hook(text);
        return;
    }
    auto address = parse_address(text);
    if (!address)
        return;
    if (is_sign_in_page(address.value()))
        session().sign_in_page_handled = false;
    if (is_moodle_login_page(address.value()))
        session().moodle_login_page_handled = false;
}

void moodle_login_hook(const std::string& text)
{
    auto parsed = parse_address(text);
    if (!parsed)
        return;
    const Address& address = parsed.value();
    const MoodleSiteConfig& site = moodle_site();
    Session& s = session();
    std::shared_ptr<platform::ChildWebViews> views = platform::child_webviews();
    if (!views)
        return;
    // The hook script goes into every pane page. The setup script is added only when
    // totp_setup_mode is on.
    if (is_pane_address(address)) {
        (void)views->evaluate(kPaneLabel, login_hook_script());
        // Setup keys are looked for only on the campus portal over https, while setup is on.
        if (s.totp_setup_mode && address.scheme == "https" && address.host == site.campus_portal_host)
            (void)views->evaluate(kPaneLabel, std::string(totp_setup_text()));
    }
    state::AppState paths = state::app_paths();
    if (is_sign_in_page(address)) {
        auto saved = read_moodle_login(paths);
        if (!saved || !saved.value())
            return;
        uint32_t failures = moodle_login_failures(paths);
        // Past two failures the password is not filled again; the count is reported instead.
        if (failures > 2) {
            emit_moodle_msg(message({ { "type", json::Value("login-password-rejected") },
                { "failures", json::Value(static_cast<uint64_t>(failures)) } }));
            return;
        }
        // exchange(true) lets only the first finished load of a visit fill the form, with force
        // false.
        if (!s.sign_in_page_handled.exchange(true)
            && evaluate_with_secret(fill_login_script(*saved.value(), false, site.sign_in_host), site.sign_in_host))
            emit_moodle_msg(message({ { "type", json::Value("login-auto") } }));
        return;
    }
    // Reaching a Moodle page counts as signed in: the flags are cleared, the failures reset, and a
    // nonzero auto_code_count is logged and zeroed.
    if (is_moodle_page(address)) {
        s.sign_in_page_handled = false;
        s.moodle_login_page_handled = false;
        (void)reset_login_failures(paths);
        if (s.auto_code_count.exchange(0) != 0)
            log_2fa("signed in");
        bool offer = false;
        // Saving is offered only when no login is saved, none was declined, and a sign-in was
        // captured.
        if (!moodle_login_saved_file(paths) && !regular_file_at(paths.root / "moodle_login.declined")) {
            std::scoped_lock lock(s.captured_mutex);
            offer = s.captured_sign_in.has_value();
        }
        if (offer)
            emit_moodle_msg(message({ { "type", json::Value("login-save-offer") } }));
        return;
    }
    // The flag is claimed once per visit. When automatic sign-in is not possible it is released
    // again, so a later load can be handled.
    if (is_moodle_login_page(address) && !s.moodle_login_page_handled.exchange(true)) {
        if (moodle_login_saved_file(paths) && moodle_login_failures(paths) <= 2) {
            (void)views->load(kPaneLabel, site.federated_login_address);
            emit_moodle_msg(message({ { "type", json::Value("login-auto") } }));
        } else {
            s.moodle_login_page_handled = false;
        }
    }
}

} // namespace tn::moodle
