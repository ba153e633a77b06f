#pragma once

// The hidden quick views "quick-" + key, one per chat site, sharing the
// site's profile (and sign-in) with its pane: the quick ask, the model
// picker and the sign-in check work there without disturbing the user.
// A process-wide run counter lets a stop or a new run cancel older work;
// releases close the views 120 s after their last use.

#include "records/result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace tn::chat_model {

// Moved (sequentially consistent +1) by each quick-ask run as it starts and
// by quick_stop; nothing else moves it.
std::atomic<uint64_t>& quick_run_counter();
// Held while a quick view is looked up and, when missing, made.
std::mutex& quick_view_lock();

struct QuickView {
    std::string label;
    bool created = false;
};

// The key's quick view, made now when missing (at (-6000, -6000), 900 x
// 1000, pop-ups refused; its loads are recorded for `page_load`, no events).
Result<QuickView> quick_chat_webview(const std::filesystem::path& app_root, std::string_view key);

// Marks a quick view in use for the life of the object: a release that
// comes meanwhile leaves that view open. Users that do not move the run
// counter (the sign-in check, the model picker) hold one.
class QuickViewUse {
public:
    explicit QuickViewUse(std::string label);
    ~QuickViewUse();
    QuickViewUse(const QuickViewUse&) = delete;
    QuickViewUse& operator=(const QuickViewUse&) = delete;

private:
    std::string m_label;
};

// "in", "out" or "unknown"; "unknown chat" for a host other than the three
// chat sites. Uses the open pane of that site when there is one.
Result<std::string> chat_status(const std::filesystem::path& app_root, const std::string& host);

// Waits 120 s; when no run started and no stop came meanwhile, closes the
// quick views that are not in use.
void quick_release();

// Moves the run counter and presses the stop button in every quick view.
void quick_stop();

} // namespace tn::chat_model
