#pragma once

// The step scripts only the quick ask evaluates: starting a private chat,
// the reply counts before sending, the send button, following the reply,
// the page snapshot of its log, and the attachment routes (file inputs, a
// paste or drop inside the page, focusing the box). Each is one expression
// built like the other step scripts (page_scripts.h).

#include "records/json/value.h"

#include <string>
#include <string_view>

namespace tn::chat_model {

// Clicks the private or temporary chat switch: true when switched now,
// false without one or when it is on already.
std::string private_chat_script();
// Stores the reply counts in window.__tnQuick for the poll script; true.
std::string baseline_script();
// Clicks an enabled send button: true; false without one or when disabled.
std::string quick_send_click_script();
// {found, writing, signin, text | error + limit, url, thinking}.
std::string poll_script();
// The page as the log shows it at a step.
std::string snapshot_script();
// File inputs that take pictures (several at once first).
std::string_view image_input_finder();
// Every file input: its accept (or "*"), " multi", " disabled", joined by
// " | "; "none" without one.
std::string_view file_input_survey_script();
// Hands the payloads to the message box as a paste ("paste") or a drop
// (anything else): "pasted", "dropped", or "nobox".
std::string paste_or_drop_script(const json::Value& payloads, std::string_view mode);
// Focuses the message box; whether there was one.
std::string focus_box_script();

} // namespace tn::chat_model
