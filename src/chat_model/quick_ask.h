#pragma once

// The quick ask: one question answered by a chat site in its hidden quick
// view. The run opens or reuses the view, starts a new (or private) chat or
// reopens the card's conversation, applies the model choice, attaches the
// staged files, types and sends the question, then follows the reply every
// 350 ms and streams it to the main window as "quick" events. A newer run or
// quick_stop ends it through the run counter. A site the view could not
// reach ends the run with the code "unreachable".

#include "records/json/value.h"
#include "records/result.h"
#include "src/platform/app_handle.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::chat_model {

struct QuickAskRequest {
    uint64_t id = 0;
    std::string host;
    std::string text;
    bool fresh = false;
    bool is_private = false;
    std::vector<std::string> note_paths;
    std::vector<std::string> file_paths;
    std::optional<std::string> resume;
    std::optional<std::string> prefs;
};

// Ends when the last "quick" event is sent, or fails (no event) before the
// question could be sent. `app_root` holds quick-log.txt.
Result<void> run_quick_ask(
    platform::AppHandle* app, const std::filesystem::path& app_root, const QuickAskRequest& request);

// "quick" to the main window: {id, text: "", done: true, error: code, url,
// thinking: null}.
void emit_quick_event(
    platform::AppHandle* app, uint64_t id, std::string_view code, const std::optional<std::string>& url);
// The page a quick view opens for a new chat.
std::string chat_start_url(std::string_view host);
// The address names a sign-in page (letter case as written).
bool is_login_url(std::string_view address);
// The preferences as any JSON value; nothing when missing or unreadable.
std::optional<json::Value> parse_quick_prefs(const std::optional<std::string>& prefs);
// Only the JSON value true.
bool is_json_true(const Result<json::Value>& answer);

} // namespace tn::chat_model
