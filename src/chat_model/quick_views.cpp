/*
 * Keeps one hidden quick view per chat site and decides when it may close. quick_chat_webview
 * finds or makes the view while holding quick_view_lock. QuickViewUse counts live holders per
 * label in g_uses. quick_release waits, then closes only the views with no holders, and only when
 * the run counter has not moved meanwhile. quick_stop moves that counter and presses stop in every
 * quick view. chat_status prefers the site's open pane, falls back to a quick view, and polls the
 * sign-in script.
 */
#include "src/chat_model/quick_views.h"

#include "records/text/ascii.h"
#include "src/chat_model/bridge.h"
#include "src/chat_model/page_loads.h"
#include "src/chat_model/page_scripts.h"
#include "src/chat_model/panes.h"
#include "src/chat_model/sites.h"
#include "src/platform/child_webviews.h"

#include <chrono>
#include <map>

namespace tn::chat_model {

namespace {

using namespace std::chrono_literals;

// These are the keys iterated by chat_status, quick_release and quick_stop. Each maps to its own
// quick label.
constexpr std::string_view kChatKeys[] = { "claude", "gemini", "chatgpt" };

// Use marks by label; a release decides and closes under the same lock, so
// a view is never closed between being marked and being looked up.
std::mutex g_use_mutex;
// Maps a label to the number of live QuickViewUse objects. An entry is erased when its count
// reaches zero, so `count(label) == 0` means no holder.
std::map<std::string, int> g_uses;

bool is_chat_key(std::string_view host)
{
    for (std::string_view key : kChatKeys) {
        if (host == key)
            return true;
    }
    return false;
}

} // namespace

std::atomic<uint64_t>& quick_run_counter()
{
    static std::atomic<uint64_t> counter { 0 };
    return counter;
}

std::mutex& quick_view_lock()
{
    static std::mutex lock;
    return lock;
}

QuickViewUse::QuickViewUse(std::string label)
    : m_label(std::move(label))
{
    std::scoped_lock lock(g_use_mutex);
    // operator[] starts a missing label at 0 before the increment.
    ++g_uses[m_label];
}

QuickViewUse::~QuickViewUse()
{
    std::scoped_lock lock(g_use_mutex);
    if (--g_uses[m_label] <= 0)
        g_uses.erase(m_label);
}

Result<QuickView> quick_chat_webview(const std::filesystem::path& app_root, std::string_view key)
{
    std::string label = quick_webview_label(key);
    std::string failure;
    {
        // The lookup and the create share one lock, so two callers in this process never both
        // create the same label.
        std::scoped_lock lock(quick_view_lock());
        auto views = platform::child_webviews();
        if (views && views->exists(label))
            return QuickView { label, false };
        if (!views)
            return main_window_missing_error();
        // TRY returns early, and the scope releases the lock on the way out.
        platform::ChildViewSpec spec = TRY(chat_webview_builder(app_root, key, label, quick_start_address(key)));
        spec.on_new_window = [](const std::string&) { return false; };
        spec.on_load = [label](platform::LoadPhase phase, const std::string&) { note_page_load(label, phase); };
        spec.rect = { -6000, -6000, 900, 1000 };
        auto created = views->create(spec);
        if (created)
            return QuickView { label, true };
        // The create failed but the label now exists, so another creator won, and the view is used
        // as found.
        if (views->exists(label))
            return QuickView { label, false };
        failure = created.error().text();
    }
    // Another caller made the view at the same moment: wait for it to appear.
    if (is_already_exists_error(text::ascii_lower(failure))) {
        // The loop allows 20 tries at 50 ms, about 1 s. After that, the create error's own text is
        // returned.
        for (int attempt = 0; attempt < 20; ++attempt) {
            pause_for(50ms);
            auto views = platform::child_webviews();
            if (views && views->exists(label))
                return QuickView { label, false };
        }
    }
    return Error(failure);
}

Result<std::string> chat_status(const std::filesystem::path& app_root, const std::string& host)
{
    if (!is_chat_key(host))
        return Error("unknown chat");
    // The quick label is marked for the whole call, before any view is made, so a release during
    // the polling cannot close the view this call may use.
    QuickViewUse use(quick_webview_label(host));
    std::string label = assistant_label(host);
    if (!find_webview(label)) {
        QuickView quick = TRY(quick_chat_webview(app_root, host));
        label = quick.label;
        if (quick.created)
            pause_for(1500ms);
    }
    std::string script = chat_status_script();
    // There are up to 12 tries 800 ms apart, about 9.6 s. A missing view, an evaluation error or
    // any answer other than "in" or "out" is retried.
    for (int attempt = 0; attempt < 12; ++attempt) {
        if (auto view = find_webview(label)) {
            auto value = page_eval(*view, script);
            if (value && value->is_string() && (value->as_string() == "in" || value->as_string() == "out"))
                return value->as_string();
        }
        pause_for(800ms);
    }
    return std::string("unknown");
}

void quick_release()
{
    // Any run start or quick_stop within the 120 s changes the counter and cancels this release.
    uint64_t before = quick_run_counter().load();
    pause_for(120s);
    if (quick_run_counter().load() != before)
        return;
    auto views = platform::child_webviews();
    if (!views)
        return;
    for (std::string_view key : kChatKeys) {
        std::string label = quick_webview_label(key);
        std::scoped_lock lock(g_use_mutex);
        if (g_uses.count(label) == 0 && views->exists(label))
            (void)views->close(label);
    }
}

void quick_stop()
{
    // The counter moves first, so a pending release sees the change and closes nothing.
    // Stop-script failures are ignored.
    quick_run_counter().fetch_add(1);
    std::string script = click_stop_script();
    for (std::string_view key : kChatKeys) {
        if (auto view = find_webview(quick_webview_label(key)))
            (void)page_eval(*view, script);
    }
}

} // namespace tn::chat_model
