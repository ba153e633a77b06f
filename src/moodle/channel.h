#pragma once

// The page message channel of the Moodle pane: texts from the pane's top
// frame ("TN1" stripped) are queued with the address the pane showed at
// receipt; one worker hands them, in order, to
// moodle_handle_message and writes the acknowledgement into the page.

#include "src/moodle/address.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tn::moodle {

inline constexpr size_t kMaxMessageBytes = 262'144;
inline constexpr size_t kMaxWaitingMessages = 256;

// Never blocks; beyond kMaxWaitingMessages waiting texts a new one is dropped.
void queue_page_message(std::string text, std::string sender_address);

// The acknowledgement number when the text carries one. `sender_address` is
// the pane's committed address when the text arrived.
std::optional<uint64_t> moodle_handle_message(const std::string& text, const std::string& sender_address);

} // namespace tn::moodle
