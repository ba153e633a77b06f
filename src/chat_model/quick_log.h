#pragma once

// quick-log.txt: what the latest quick ask did and what its page looked like
// at each decisive step. It holds the question and page text, so only the
// user may read it. Nothing in a run depends on it; every failure is ignored.

#include "records/json/value.h"
#include "src/chat_model/bridge.h"

#include <filesystem>
#include <string_view>

namespace tn::chat_model {

// Replaces the file with "<host> fresh=<true|false>" and two line feeds.
void start_quick_log(const std::filesystem::path& log_file, std::string_view host, bool fresh);
// "[HH:MM:SS.mmm] <label>", a line feed, the page snapshot as JSON indented
// two spaces (keys in byte order) and two line feeds; {"error": text} when
// the snapshot cannot be read.
void quick_ask_step(const std::filesystem::path& log_file, const WebView& view, std::string_view label);
// Appends raw text to the log (created mode 0600 when missing).
void append_quick_log_text(const std::filesystem::path& log_file, std::string_view text);
// "[HH:MM:SS.mmm] ", the local time now.
std::string quick_log_stamp();

} // namespace tn::chat_model
