#pragma once

// Moving material between the notes and the chat pages: the text the user
// selected on a chat page, and pictures staged as files for a chat.

#include "records/result.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace tn::chat_model {

// The pane's selected text, trimmed; "" when the pane is not open or the
// page gives no text. Errors are the bridge's.
Result<std::string> assistant_selection(const std::string& host);

// Numbers staged pictures: the first of a run takes 0, and every picture
// takes one (also one whose write then fails).
std::atomic<uint64_t>& analyze_counter();

// Writes the standard Base64 (padding required) into the chat folder as
// "analyze-<UTC ms>-<counter>.png" and answers the absolute path. The bytes
// are not examined.
Result<std::string> stage_analyze_png(std::string_view png_b64);

} // namespace tn::chat_model
