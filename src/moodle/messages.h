#pragma once

// The page messages about courses, files and drags (the sign-in and key
// rows live with the channel): each type's fields read by fixed rules, its
// work done, and its answer emitted.

#include "records/json/value.h"
#include "src/moodle/transfers.h"

#include <optional>
#include <string>

namespace tn::moodle {

// The file transfer in progress. Only the message worker (one message at a
// time) touches it.
std::optional<PdfTransfer>& transfer_slot();

// Handles one of the types of this file; false for any other type.
bool handle_site_message(const std::string& type, const json::Value& message);

} // namespace tn::moodle
