#pragma once

// The feedback mailbox: an anonymous id kept in mailbox.json, the message
// threads the update server holds for it, and the diagnostics text a user
// may attach after seeing it.

#include "records/json/value.h"
#include "records/result.h"
#include "src/state/app_paths.h"

#include <string>
#include <string_view>

namespace tn::feedback {

// The id of mailbox.json, or a new version 4 UUID written there (a failed
// write is ignored: the new id still serves this request).
std::string mailbox_id(const state::AppState& paths);

// The four server exchanges against `origin` ("https://host[:port]").
// Connecting may take 10 s, the whole exchange 30 s; a status of 400 to 599
// fails with "<address>: status code <n>".
Result<json::Value> feedback_list(const state::AppState& paths, const std::string& origin);
Result<json::Value> feedback_send(const state::AppState& paths, const std::string& origin, std::string_view body);
Result<json::Value> feedback_reply(
    const state::AppState& paths, const std::string& origin, std::string_view thread_id, std::string_view body);
Result<void> feedback_seen(const state::AppState& paths, const std::string& origin, std::string_view thread_id);

// False for keys naming folders, paths, accounts, secrets or addresses.
bool is_shareable_key(std::string_view key);
// Objects keep only their shareable members, to any depth.
json::Value redact_json_value(const json::Value& value);
// "Tessarine <version>\nLinux (<architecture>), WebKitGTK <engine>", the redacted
// settings and the last 100 lines of the AI notebook log.
std::string diagnostics_text(
    const state::AppState& paths, std::string_view app_version, std::string_view engine_version);

// Percent-encodes everything but unreserved characters.
std::string percent_encode(std::string_view text);

} // namespace tn::feedback
