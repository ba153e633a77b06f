#pragma once

// The chat sites' answer options: which model, which thinking switch. Read
// with the model-picker library in the hidden quick view and changed with
// real clicks at the points it answers. One routine reads a picker's menu
// (with its submenus), one closes menus; the Ask pane's model menu
// (chat_model_run) and the quick ask's model choice share them.

#include "records/json/value.h"
#include "records/result.h"
#include "src/chat_model/bridge.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tn::chat_model {

// Evaluates a call of the model-picker library (after the composer
// library); any failure answers null.
json::Value eval_composer_script(const WebView& view, std::string_view call);

// Closes an open menu: Escape up to three times 250 ms apart, then a click
// on the point (the picker button) when one is still open. Never opens one.
void open_model_menu(const WebView& view, const json::Value& point);

// Opens a candidate's menu, reads it, and walks up to 4 submenus until the
// wanted label shows (every submenu when none is wanted): the groups seen.
json::Array read_picker_menu(
    const WebView& view, const json::Value& candidate, const std::optional<std::string>& wanted);

// Sets the option (or switch) of that label in the quick ask's view:
// {ok: true, current} or {ok: false, why}.
json::Value choose_model_for_quick(const WebView& view, std::string_view label);

// Brings the page's switches and model in line with the preferences
// {model, shown, toggles}; whether anything was set.
bool apply_model_prefs(const WebView& view, const json::Value& prefs);

// The Ask pane's model menu: "read", "list" or "set" (any other action
// reads) in the host's quick view. "unknown chat" for other hosts.
Result<json::Value> chat_model_run(const std::filesystem::path& app_root, const std::string& host,
    const std::string& action, const std::optional<std::string>& group, const std::optional<std::string>& label);

} // namespace tn::chat_model
