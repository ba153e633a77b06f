/*
 * Checks parse_bridge_message, which splits a bridge message into a command name, a body and
 * headers. Keyed args become a JSON body, missing args become an empty object, and bytesB64
 * becomes a bytes body decoded from Base64.
 */
#include "src/commands/bridge_message.h"

#include <gtest/gtest.h>

namespace tn::commands {
namespace {

TEST(CommandsBridgeMessage, CarriesArgumentsOrBytes)
{
    auto keyed = parse_bridge_message(R"({"cmd":"load_note","args":{"path":"a.note"}})");
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->name, "load_note");
    EXPECT_EQ(std::get<json::Value>(keyed->body).find("path")->as_string(), "a.note");

    auto bare = parse_bridge_message(R"({"cmd":"list_recovery"})");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(std::get<json::Value>(bare->body).is_object());

    auto bytes = parse_bridge_message(R"({"cmd":"media_put","bytesB64":"AAEC/w=="})");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::get<Bytes>(bytes->body), (Bytes { 0, 1, 2, 255 }));
    EXPECT_TRUE(bytes->headers.empty());

    auto with_header = parse_bridge_message(R"({"cmd":"media_put","bytesB64":"","headers":{"X-Ext":".JPG","n":1}})");
    ASSERT_TRUE(with_header);
    // Header names are lowered and the non-string value n is dropped; Request::header then matches
    // names regardless of case, but never by prefix.
    EXPECT_EQ(with_header->headers, (Headers { { "x-ext", ".JPG" } }));
    Request request { "media_put", with_header->body, Sender::app_page(), nullptr, with_header->headers };
    EXPECT_EQ(request.header("X-EXT"), ".JPG");
    EXPECT_FALSE(request.header("x-ex"));
}

TEST(CommandsBridgeMessage, RefusesMalformedMessages)
{
    // A missing or non-string cmd, invalid Base64, broken JSON and empty text each fail.
    for (const char* text : { R"({"args":{}})", R"({"cmd":3})", R"({"cmd":"media_put","bytesB64":"A*=="})", "[", "" })
        EXPECT_FALSE(parse_bridge_message(text)) << text;
}

} // namespace
} // namespace tn::commands
