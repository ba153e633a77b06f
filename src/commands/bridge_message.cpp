/*
 * Turns the text a page posts over the bridge into a command name, a body and lower-cased headers,
 * and sorts the posting page into the application's own page or some other page.
 * parse_bridge_message fails on malformed JSON, on a missing or non-text "cmd", and on base64 that
 * does not decode. classify_sender grants the app page only when both the main view and the
 * application's origin hold.
 */
#include "src/commands/bridge_message.h"

#include "config/origins.h"
#include "records/json/reader.h"
#include "records/text/ascii.h"
#include "records/text/base64.h"

#include <cctype>

namespace tn::commands {

Result<BridgeMessage> parse_bridge_message(std::string_view json_text)
{
    json::Value message = TRY(json::parse(json_text));
    const json::Value* name = message.find("cmd");
    if (!name || !name->is_string())
        return Error("A command message needs a command name.");
    Headers headers;
    if (const json::Value* given = message.find("headers"); given && given->is_object()) {
        for (const auto& [key, value] : given->as_object()) {
            if (!value.is_string())
                continue;
            headers.emplace_back(text::ascii_lower(key), value.as_string());
        }
    }
    // When "bytesB64" is a text it wins over "args": the body becomes the decoded bytes and "args"
    // is not read at all.
    if (const json::Value* bytes = message.find("bytesB64"); bytes && bytes->is_string()) {
        std::string decoded = TRY(text::base64_decode(bytes->as_string()));
        return BridgeMessage { name->as_string(), Bytes(decoded.begin(), decoded.end()), std::move(headers) };
    }
    const json::Value* args = message.find("args");
    // Without "args" the body is an empty JSON object.
    return BridgeMessage { name->as_string(), args ? *args : json::Value(json::Object()), std::move(headers) };
}

Sender classify_sender(bool from_main_view, std::string_view page_uri)
{
    std::string app_prefix = std::string(config::kAppOrigin) + "/";
    bool own_origin = page_uri.starts_with(app_prefix) || page_uri == config::kAppOrigin;
    if (from_main_view && own_origin)
        return Sender::app_page();
    std::string where = page_uri.empty() ? std::string("a page without an address") : std::string(page_uri);
    // A page in another webview is described with that wrapper, so the refusal text names where
    // the call came from.
    return Sender { Sender::Kind::OtherPage, from_main_view ? where : "another webview (" + where + ")" };
}

} // namespace tn::commands
