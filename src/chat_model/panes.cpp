/*
 * Creates and manages the assistant panes, which are child web views of the main window found by
 * label. assistant_show hides every other pane first. It then either moves and shows an existing
 * pane, or builds a new one through chat_webview_builder with its own new-window, navigation and
 * load handlers. The other calls act only on a pane that already exists and quietly do nothing
 * otherwise. Each pane's load phases are sent to the main window as "assistant" events, and every
 * size passes through pane_rect.
 */
#include "src/chat_model/panes.h"

#include "records/app/answers.h"
#include "src/chat_model/bridge.h"
#include "src/chat_model/page_loads.h"
#include "src/chat_model/sites.h"
#include "src/gnotebook/account.h"
#include "src/gnotebook/pane_rules.h"

#include <chrono>
#include <cmath>

namespace tn::chat_model {

namespace {

// The keys hide_panes walks; a pane whose label is not "ask-" plus one of these is never parked by
// it.
constexpr std::string_view kPaneKeys[] = { "claude", "gemini", "chatgpt", "calendar", "notebook" };
// Parking position far off screen, used with a 1 x 1 size before a pane is hidden.
constexpr double kParked = -8000;

double at_least(double value, double minimum)
{
    // NaN fails every comparison, so it is tested first: at_least(NaN, 200) gives 200,
    // at_least(150, 200) gives 200, at_least(640, 200) gives 640.
    return std::isnan(value) || value < minimum ? minimum : value;
}

void emit_assistant_event(
    platform::AppHandle* app, const std::string& host, const char* kind, const std::string& detail)
{
    // Without an app handle the event is dropped; the pane still loads.
    if (app)
        app->emit_json("assistant", app::write_answer(app::AssistantEvent { host, kind, detail }),
            platform::EventTarget::MainWindow);
}

} // namespace

platform::ViewRect pane_rect(const platform::ViewRect& rect)
{
    return { rect.x, rect.y, at_least(rect.w, 200), at_least(rect.h, 120) };
}

Result<platform::ChildViewSpec> chat_webview_builder(
    const std::filesystem::path& app_root, std::string_view host, std::string label, const std::string& start_address)
{
    platform::ChildViewSpec spec;
    // Either failure returns before any other field of the spec is set.
    spec.profile_folder = TRY(profile_folder(app_root, profile_name(host)));
    TRY(parse_address(start_address));
    spec.label = std::move(label);
    spec.address = start_address;
    spec.user_agent = std::string(kPaneUserAgent);
    // Returning true lets the page open its own window; assistant_show replaces this handler for
    // panes.
    spec.on_new_window = [](const std::string&) { return true; };
    return spec;
}

Result<bool> assistant_show(platform::AppHandle* app, const std::filesystem::path& app_root, const std::string& host,
    const platform::ViewRect& rect)
{
    std::string label = assistant_label(host);
    // Hiding comes first, so the other panes are parked even when this call later fails.
    hide_panes(label);
    auto views = platform::child_webviews();
    platform::ViewRect placed = pane_rect(rect);
    if (views && views->exists(label)) {
        TRY(views->place(label, placed, platform::Units::Logical));
        TRY(views->show(label));
        // An existing pane is only moved and shown; its page, handlers and profile stay as they
        // were when it was made.
        return false;
    }
    // The start address is looked up before the missing main window is checked, so an unknown
    // host's error is the one returned.
    std::string start = TRY(start_address(host));
    if (!views)
        return main_window_missing_error();
    platform::ChildViewSpec spec = TRY(chat_webview_builder(app_root, host, label, start));
    spec.rect = placed;
    // A sign-in or share link the site opens in a new window replaces the
    // pane's page; no window of its own is ever opened.
    spec.on_new_window = [label](const std::string& address) {
        auto parsed = parse_address(address);
        auto views = platform::child_webviews();
        // Only http and https addresses replace the page, and only while the pane still exists;
        // any other address is dropped, and the handler answers false either way.
        if (parsed && (parsed->scheme == "https" || parsed->scheme == "http") && views && views->exists(label))
            (void)views->load(label, address);
        return false;
    };
    // The notebook pane stays on its web app: what it sends and stores must reach no other host.
    if (label == assistant_label("notebook")) {
        spec.on_navigation = gnotebook::gnb_navigation_filter;
        spec.on_new_window = gnotebook::gnb_new_window;
    }
    spec.on_load = [app, host, label](platform::LoadPhase phase, const std::string& address) {
        note_page_load(label, phase);
        // Started maps to "loading", Failed to "failed", and any other phase to "loaded".
        const char* kind = phase == platform::LoadPhase::Started ? "loading"
            : phase == platform::LoadPhase::Failed               ? "failed"
                                                                 : "loaded";
        emit_assistant_event(app, host, kind, address);
    };
    TRY(views->create(spec));
    // A new run of the notebook pane follows the page's account afresh.
    if (label == assistant_label("notebook"))
        gnotebook::reset_gnb_account_flags();
    return true;
}

Result<void> assistant_open(const std::string& host, const std::string& url)
{
    Address address = TRY(parse_address(url));
    if (!chat_site_host_matches(address, host))
        return Error("not a chat address");
    auto views = platform::child_webviews();
    std::string label = assistant_label(host);
    // With no pane yet there is nothing to load; the call succeeds without making one.
    if (!views || !views->exists(label))
        return {};
    return views->load(label, url);
}

Result<void> assistant_nav(const std::string& host, const std::string& action)
{
    auto views = platform::child_webviews();
    std::string label = assistant_label(host);
    if (!views || !views->exists(label))
        return {};
    // Back and forward run in the page's own history; any unknown action falls through to loading
    // the start page.
    if (action == "back")
        return views->evaluate(label, "history.back()");
    if (action == "forward")
        return views->evaluate(label, "history.forward()");
    if (action == "reload")
        return views->reload(label);
    std::string start = TRY(start_address(host));
    TRY(parse_address(start));
    return views->load(label, start);
}

void hide_panes(std::string_view spare)
{
    auto views = platform::child_webviews();
    if (!views)
        return;
    for (std::string_view key : kPaneKeys) {
        std::string label = "ask-" + std::string(key);
        if (label == spare || !views->exists(label))
            continue;
        (void)views->place(label, { kParked, kParked, 1, 1 }, platform::Units::Logical);
        (void)views->hide(label);
    }
}

Result<void> assistant_bounds(const std::string& host, const platform::ViewRect& rect)
{
    auto views = platform::child_webviews();
    std::string label = assistant_label(host);
    if (!views || !views->exists(label))
        return {};
    return views->place(label, pane_rect(rect), platform::Units::Logical);
}

Result<void> assistant_focus(const std::string& host)
{
    auto views = platform::child_webviews();
    std::string label = assistant_label(host);
    if (!views || !views->exists(label))
        return {};
    return views->focus(label);
}

Result<std::filesystem::path> google_profile_dir(const std::filesystem::path& app_root, bool linked)
{
    std::filesystem::path folder = app_root / "browser" / "google";
    std::error_code error;
    // Only without a linked account is an existing folder moved aside, so the returned folder no
    // longer holds the old one's data. An error from exists counts as absent.
    if (!linked && std::filesystem::exists(folder, error)) {
        auto seconds
            = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        // A rename error is ignored; the old folder then stays where it is and is returned below.
        std::filesystem::rename(folder, folder.parent_path() / ("google-old-" + std::to_string(seconds)), error);
    }
    return profile_folder(app_root, "google");
}

} // namespace tn::chat_model
