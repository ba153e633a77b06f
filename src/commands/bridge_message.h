#pragma once

// What the command bridge of the main webview carries, without the webview:
// the page posts {"cmd": name, "args": {...}} or {"cmd": name, "bytesB64":
// "...", "headers": {"x-ext": "png"}}, and the host decides whether the sender may call commands at all.

#include "records/result.h"
#include "src/commands/request.h"

#include <string>
#include <string_view>

namespace tn::commands {

struct BridgeMessage {
    std::string name;
    Body body;
    // From an optional "headers" object of texts, names lower-cased; other
    // members are left out.
    Headers headers;
};

// A message that is not of that form is refused with a text saying why.
Result<BridgeMessage> parse_bridge_message(std::string_view json_text);

// Only the main webview, while it shows a page of the application's own
// origin, may call commands.
Sender classify_sender(bool from_main_view, std::string_view page_uri);

} // namespace tn::commands
