/*
 * Tests small helpers of the chat steps: recognising conversation addresses, checking that paths
 * are pictures, making paths absolute, telling status lines from answers, and appending timed
 * lines to the quick log.
 */
#include "src/chat_model/steps.h"

#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace tn::chat_model {
namespace {

TEST(Steps, ConversationAddressesNeedTheSiteAndMoreThanThePrefix)
{
    struct Case {
        const char* address;
        const char* key;
        bool conversation;
    };
    // A conversation address needs https, a known host and something after the prefix. Both
    // chatgpt.com and chat.openai.com count for chatgpt, and a claude chat address counts even
    // under the key "other".
    const Case cases[] = {
        { "https://chatgpt.com/c/", "chatgpt", false },
        { "https://chatgpt.com/c/abc", "chatgpt", true },
        { "https://chat.openai.com/c/abc", "chatgpt", true },
        { "http://chatgpt.com/c/abc", "chatgpt", false },
        { "https://gemini.google.com/app", "gemini", false },
        { "https://gemini.google.com/app/1f2", "gemini", true },
        { "https://claude.ai/chat/9", "claude", true },
        { "https://claude.ai/chat/9", "other", true },
        { "https://claude.ai/new", "claude", false },
        { "no address", "claude", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_chat_conversation_url(c.address, c.key), c.conversation) << c.address << " " << c.key;
}

TEST(Steps, AllImagesNeedsEveryPathToBeAPicture)
{
    // An empty list is not "all images". Extensions match in any case, and a bare "gif" with no
    // dot fails.
    EXPECT_FALSE(all_images({}));
    EXPECT_TRUE(all_images({ "/a/B.PNG", "/a/c.webp" }));
    EXPECT_FALSE(all_images({ "/a/b.png", "/a/c.pdf" }));
    EXPECT_FALSE(all_images({ "gif" }));
}

TEST(Steps, PathsAreMadeAbsolute)
{
    EXPECT_EQ(strip_verbatim_prefix("/c/x/a.png"), "/c/x/a.png");
    // An absolute path stays as it is; a relative path is joined to the current directory.
    EXPECT_EQ(strip_verbatim_prefix("rel/a.png"), (std::filesystem::current_path() / "rel/a.png").string());
}

TEST(Steps, StatusLinesAreTheChatsProgressOnly)
{
    // Short progress phrases and relative times count as status lines, even when wrapped in
    // whitespace, parentheses or asterisks. Multi-line text, empty or blank text, and a
    // 130-character line do not.
    const char* status[] = { "Thinking\u2026", "Claude is responding", "3 minutes ago", "just now", "Edited", "...",
        "  (Writing) \r\n *Typing*  ", "Gemini is thinking\u2026" };
    for (const char* text : status)
        EXPECT_TRUE(looks_like_status_line(text)) << text;
    std::string long_text(130, 'a');
    const char* answers[] = { "thinking\nThe answer is 42.", "Hello there!", "", "   ", long_text.c_str() };
    for (const char* text : answers)
        EXPECT_FALSE(looks_like_status_line(text)) << text;
}

TEST(Steps, TheQuickLogAppendsTimedLinesAndIgnoresFailures)
{
    testing::TempFolder folder;
    std::filesystem::path log = folder / "quick-log.txt";
    append_quick_log(log, "started");
    append_quick_log(log, "done");
    std::ifstream in(log);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    // Each line starts with a bracketed time of day that has milliseconds, followed by the
    // message.
    std::regex line(R"(\[\d\d:\d\d:\d\d\.\d\d\d\] (started|done))");
    EXPECT_TRUE(std::regex_match(first, line)) << first;
    EXPECT_TRUE(std::regex_match(second, line)) << second;
    EXPECT_NE(second.find("done"), std::string::npos);
    // Appending under a missing folder fails silently and creates no folder.
    append_quick_log(folder / "missing" / "log.txt", "lost");
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

} // namespace
} // namespace tn::chat_model
