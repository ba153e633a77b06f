/*
 * Tests reading the selected text of an ask-<site> pane, and staging base64 pictures as numbered
 * PNG files under LOCALAPPDATA.
 */
#include "src/chat_model/selection.h"

#include "src/atomic/atomic_write.h"
#include "support/fake_child_webviews.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <regex>

namespace tn::chat_model {
namespace {

using testing::FakeChildWebViews;

TEST(Selection, ThePanesSelectedTextTrimmedOrNothing)
{
    testing::InstalledFakeViews fake;
    // Without an ask-gemini pane the selection is empty, and no webview call is made.
    auto none = assistant_selection("gemini");
    ASSERT_TRUE(none);
    EXPECT_EQ(none.value(), "");
    EXPECT_TRUE(fake.views->calls().empty());

    ASSERT_TRUE(fake.views->create(testing::view_spec("ask-gemini", "https://gemini.google.com/app")));
    // The whitespace and line breaks at the ends are trimmed, but the no-break space inside the
    // text is kept. A non-string answer such as 3 gives an empty string, and a page that does not
    // answer gives an error.
    json::Value shown(" \n The answer\u00a0is 42.\n ");
    fake.views->set_page([&](const FakeChildWebViews::Call&) -> std::optional<Result<json::Value>> {
        return Result<json::Value>(testing::evaluated(shown));
    });
    EXPECT_EQ(assistant_selection("gemini").value(), "The answer\u00a0is 42.");
    EXPECT_EQ(fake.views->expressions().back(), "String(window.getSelection ? window.getSelection().toString() : '')");
    shown = json::Value(3);
    EXPECT_EQ(assistant_selection("gemini").value(), "");

    fake.views->set_page(
        [](const FakeChildWebViews::Call&) -> std::optional<Result<json::Value>> { return std::nullopt; });
    EXPECT_EQ(assistant_selection("gemini").error().text(), "The chat page did not answer.");
}

TEST(StagedPictures, AreNumberedWithinOneMillisecondAndWrittenUnchanged)
{
    testing::TempFolder folder;
    testing::ScopedEnv local("LOCALAPPDATA", (folder / "la").string());
    // With the counter reset to zero, two pictures staged in a row get the suffixes 0 and 1 after
    // the 13-digit number in their names.
    analyze_counter().store(0);
    // An empty string stages an empty file, and "aGk=" is written as the bytes "hi".
    auto first = stage_analyze_png("");
    auto second = stage_analyze_png("aGk=");
    ASSERT_TRUE(first && second);
    std::regex name(R"(.*/la/Tessarine/cache/chat/analyze-\d{13}-(\d)\.png)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(first.value(), match, name)) << first.value();
    EXPECT_EQ(match[1], "0");
    ASSERT_TRUE(std::regex_match(second.value(), match, name)) << second.value();
    EXPECT_EQ(match[1], "1");
    EXPECT_EQ(atomic::read_file_bytes(first.value()).value(), "");
    EXPECT_EQ(atomic::read_file_bytes(second.value()).value(), "hi");

    // Each malformed input is refused and leaves no file behind, so the folder ends up holding
    // only the two good pictures.
    for (const char* bad : { "abc", "aGk", "a*==" }) {
        auto refused = stage_analyze_png(bad);
        EXPECT_FALSE(refused) << bad;
    }
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder / "la/Tessarine/cache/chat"))
        ++files;
    EXPECT_EQ(files, 2u);
}

} // namespace
} // namespace tn::chat_model
