/*
 * Tests the page commands of the notebook pane against a scripted page and a fake clock: asking a
 * question, reading the reply state, copying the last answer, opening a cited source and driving
 * the audio overview dialog. The fixture creates a fake pane on a notebook address and sends every
 * evaluated call to a script, which records calls and clicks. Each test can then check both the
 * order of page calls and how long a command waited. Time passes only through the fake clock, so
 * waits and poll counts are exact.
 */
#include "src/gnotebook/answers.h"

#include "chat_model/fake_clock.h"
#include "chat_model/recording_clipboard.h"
#include "gnotebook/scripted_page.h"
#include "src/gnotebook/audio.h"
#include "src/gnotebook/frame.h"
#include "src/gnotebook/pane_rules.h"
#include "src/gnotebook/uploads.h"

#include <gtest/gtest.h>

namespace tn::gnotebook {
namespace {

using namespace std::chrono_literals;
using testing::parsed;

class GnbPage : public ::testing::Test {
protected:
    // The pane must exist on a notebook address before any command runs, since commands check the
    // pane and its address first.
    GnbPage()
    {
        (void)m_fake.views->create(testing::view_spec("ask-notebook", "https://notebooklm.google.com/notebook/nb1"));
        m_fake.views->set_page(m_page.handler());
    }

    // The tab and state calls every command may make, answered as a
    // notebook on its chat tab; everything else goes to `rest`.
    void answer(std::function<json::Value(const std::string&)> rest)
    {
        m_page.answer = [rest](const std::string& call) {
            // rfind at position 0 is a prefix test, so every tab(...) call gets the same success
            // whatever its argument.
            if (call.rfind("tab(", 0) == 0)
                return parsed(R"({"ok":true,"x":null})");
            if (call == "state()")
                return parsed(R"({"id":"nb1","url":"https://notebooklm.google.com/notebook/nb1","tab":"chat"})");
            return rest(call);
        };
    }

    // This is the total time the fake clock was asked to sleep; tests take differences of it to
    // time one command.
    std::chrono::milliseconds elapsed() const { return m_clock->slept(); }

    testing::InstalledFakeViews m_fake;
    testing::ScriptedPage m_page;
    std::shared_ptr<testing::FakeClock> m_clock = std::make_shared<testing::FakeClock>();
    // Members are built in declaration order, so each shared pointer exists before the scoped
    // install that takes it. The clock and clipboard stay swapped for the fixture's lifetime.
    chat_model::ScopedClock m_use_clock { m_clock };
    std::shared_ptr<chat_model::RecordingClipboard> m_clipboard = std::make_shared<chat_model::RecordingClipboard>();
    platform::ScopedInstall<platform::Clipboard> m_use_clipboard { m_clipboard };
};

TEST(GnbPaneClosed, EveryPageCommandSaysOpenThePaneAndEvaluatesNothing)
{
    // Views are installed but none is created, so every command finds no pane.
    testing::InstalledFakeViews fake;
    std::vector<std::string> errors { gnb_ask("x").error().text(), gnb_reply().error().text(),
        gnb_last_answer().error().text(), gnb_show_source().error().text(), gnb_audio_options().error().text(),
        gnb_audio_set("radio", 0, 0).error().text(), gnb_audio_menu(0).error().text(), gnb_audio_pick(0).error().text(),
        gnb_audio_choose(0, 0).error().text(), gnb_audio_generate("").error().text(), gnb_listen("").error().text() };
    for (const std::string& error : errors)
        EXPECT_EQ(error, kPaneMissing);
    // No devtools traffic at all shows that each command stopped before reaching a page.
    EXPECT_TRUE(fake.views->devtools().empty());
}

TEST_F(GnbPage, AQuestionTravelsAsAJsonLiteralAndSendIsClickedOnceEnabled)
{
    // Counts composer reads so the send button can turn enabled on the ninth read.
    int composers = 0;
    answer([&](const std::string& call) {
        if (call.rfind("type(", 0) == 0)
            return parsed(R"({"ok":true})");
        if (call == "composer()") {
            // Enabled after 2 s of polls 250 ms apart.
            bool disabled = ++composers <= 8;
            return parsed(
                std::string(R"({"ok":true,"send":{"x":5,"y":6},"disabled":)") + (disabled ? "true" : "false") + "}");
        }
        return json::Value();
    });
    // The question holds a quote, a backslash and a newline. The second call shows that it arrives
    // as one escaped JSON string argument.
    ASSERT_TRUE(gnb_ask("a\"b\\c\nd"));
    auto calls = m_page.calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], R"(type("a\"b\\c\nd"))");
    EXPECT_EQ(calls.back(), "click 5,6");
    // Eight disabled answers plus the enabled one make nine composer reads, then exactly one click
    // on the send point.
    EXPECT_EQ(m_page.count("composer()"), 9u);
    EXPECT_EQ(m_page.clicks(), 1u);
}

TEST_F(GnbPage, AskFailures)
{
    struct Case {
        const char* type;
        const char* composer;
        const char* error;
    };
    // The page's own reason is passed through, a composer answer without its fields becomes a
    // generic message, and a send button that stays disabled ends in the would-not-send message
    // after the time limit.
    const Case cases[] {
        { R"({"ok":false,"why":"no message box"})", "null", "no message box" },
        { R"({"ok":true})", R"({"ok":false})", "the page did not answer" },
        { R"({"ok":true})", R"({"ok":true,"send":{"x":1,"y":1},"disabled":true})",
            "Gemini Notebook would not send the question." },
    };
    for (const Case& c : cases) {
        answer([&](const std::string& call) {
            return parsed(call.rfind("type(", 0) == 0 ? c.type : call == "composer()" ? c.composer : "null");
        });
        auto start = elapsed();
        auto asked = gnb_ask("q");
        ASSERT_FALSE(asked) << c.error;
        EXPECT_EQ(asked.error().text(), c.error);
        EXPECT_EQ(m_page.clicks(), 0u);
        if (std::string(c.error) == kWouldNotSend) {
            // The poll under way when 5 s pass still counts, then it gives up.
            EXPECT_GE(elapsed() - start, 5000ms);
            // The upper bound allows one 250 ms poll step beyond 5 s plus a millisecond of slack.
            EXPECT_LT(elapsed() - start, 5250ms + 1ms);
        }
    }
}

TEST_F(GnbPage, APaneThatLeftTheWebAppTakesNoQuestionAndNoUpload)
{
    answer([](const std::string&) { return parsed(R"({"ok":true})"); });
    // The sign-in host and about:blank count as off the notebook site, even though the navigation
    // filter lets the pane load them.
    for (const char* address : { "https://claude.ai/new", "https://accounts.google.com/x", "about:blank" }) {
        m_fake.views->set_address("ask-notebook", address);
        EXPECT_EQ(gnb_ask("q").error().text(), off_site_text()) << address;
        EXPECT_EQ(gnb_add_notes(nullptr, {}).error().text(), off_site_text()) << address;
    }
    // Not one call reached the page, so the off-site check runs before anything is evaluated for
    // either command.
    EXPECT_TRUE(m_page.calls().empty());
}

TEST_F(GnbPage, ReplyIsThePagesObjectUnchanged)
{
    answer([](const std::string& call) {
        return call == "reply()" ? parsed(R"({"count":2,"busy":true,"done":false,"extra":1})") : json::Value();
    });
    // The page object comes back as is, unknown keys included, and no tab or state call comes
    // first.
    EXPECT_EQ(json::write_compact(gnb_reply().value()),
        json::write_compact(parsed(R"({"count":2,"busy":true,"done":false,"extra":1})")));
    EXPECT_EQ(m_page.calls(), std::vector<std::string> { "reply()" });
}

TEST_F(GnbPage, LastAnswerTakesOnlyWhatCopyPutOnTheClipboardAndGivesTheUsersBack)
{
    struct Case {
        std::optional<std::string> copied; // what the page's Copy puts there; nothing: Copy does nothing
        std::string answer;
    };
    // The clipboard may still hold the command's marker after the click, or only blanks. In both
    // cases the answer falls back to the rendered plainLast() text, while the user's text copied
    // anew counts as the answer.
    const Case cases[] {
        { "\n\n# Answer\n\n", "\n\n# Answer\n\n" }, // kept exactly, blank lines and all
        { "  ", "Rendered answer" }, { std::nullopt, "Rendered answer" }, // never the user's own text
        { "users own text", "users own text" }, // the same text, copied anew, is the answer
    };
    answer([](const std::string& call) {
        if (call == "copyLast()")
            return parsed(R"({"ok":true,"x":3,"y":4})");
        return call == "plainLast()" ? json::Value("Rendered answer") : json::Value();
    });
    for (const Case& c : cases) {
        // The user's clipboard is reset each round; the command must put it back after its copy.
        m_clipboard->text = "users own text";
        m_clipboard->texts_set.clear();
        // This simulates the page's Copy button: it runs when the command clicks the copy point.
        m_page.clicked = [&] {
            if (c.copied)
                m_clipboard->text = c.copied;
        };
        auto last = gnb_last_answer();
        ASSERT_TRUE(last) << last.error().text();
        EXPECT_EQ(*last, c.answer);
        EXPECT_EQ(m_clipboard->text, "users own text");
        // There are two writes: a marker beginning tessarine-copy- before the click, then the
        // user's text restored.
        ASSERT_EQ(m_clipboard->texts_set.size(), 2u);
        EXPECT_TRUE(m_clipboard->texts_set[0].starts_with("tessarine-copy-")) << m_clipboard->texts_set[0];
    }
    // One copy click per case, four in all.
    EXPECT_EQ(m_page.clicks(), 4u);
}

TEST_F(GnbPage, NoAnswerMeansNoClick)
{
    answer([](const std::string& call) {
        if (call == "copyLast()")
            return parsed(R"({"ok":false,"why":"no answer to copy"})");
        return call == "plainLast()" ? json::Value("") : json::Value();
    });
    // With no answer to copy, the command fails and never clicks, even though the clipboard holds
    // unrelated text.
    m_clipboard->text = "something else entirely";
    auto last = gnb_last_answer();
    ASSERT_FALSE(last);
    EXPECT_EQ(last.error().text(), kNoAnswerYet);
    EXPECT_EQ(m_page.clicks(), 0u);
}

TEST_F(GnbPage, ShowSourceClicksTheLastCitationAndWaitsForTheViewer)
{
    struct Case {
        std::vector<std::string> titles; // sourceTitle() answers in turn, the last repeating
        std::string expected;
        std::chrono::milliseconds at_least;
    };
    // The first case finds the title after three empty reads. The last case never sees one and
    // gives up with the not-opened message after about 6 s.
    const Case cases[] {
        { { "", "", "", "Lecture 3.pdf" }, "Lecture 3.pdf", 900ms },
        // A citation into the source already shown: its name after 2 s.
        { { "Lecture 3.pdf" }, "Lecture 3.pdf", 2100ms },
        { { "" }, std::string(kSourceNotOpened), 6000ms },
    };
    for (const Case& c : cases) {
        size_t asked = 0;
        answer([&](const std::string& call) {
            if (call == "citations()")
                return parsed(R"([{"i":0,"label":"1","x":1,"y":1},{"i":1,"label":"2","x":7,"y":8}])");
            if (call == "sourceTitle()")
                return json::Value(c.titles[std::min(asked++, c.titles.size() - 1)]);
            return json::Value();
        });
        auto start = elapsed();
        auto shown = gnb_show_source();
        EXPECT_EQ(shown ? *shown : shown.error().text(), c.expected);
        EXPECT_GE(elapsed() - start, c.at_least);
        EXPECT_LE(elapsed() - start, 6300ms);
    }
    // Each of the three cases clicks the last citation's point, never the first.
    EXPECT_EQ(m_page.count("click 7,8"), 3u);
    EXPECT_EQ(m_page.count("click 1,1"), 0u);
}

TEST_F(GnbPage, ShowSourceWithoutCitationsClicksNothing)
{
    // An empty citation list fails with its own message before any click.
    answer([](const std::string& call) { return call == "citations()" ? parsed("[]") : json::Value(); });
    EXPECT_EQ(gnb_show_source().error().text(), kNoCitation);
    EXPECT_EQ(m_page.clicks(), 0u);
}

TEST_F(GnbPage, AudioDialogOpensFromTheTileAndIsPolledFor8Seconds)
{
    answer([](const std::string& call) {
        if (call == "audioTile()")
            return parsed(R"({"ok":false,"why":"no Audio Overview tile"})");
        return json::Value();
    });
    // A tile failure is wrapped with a prefix, and listen takes the same opening step, so it fails
    // the same way.
    EXPECT_EQ(gnb_audio_options().error().text(), "Couldn't open Audio Overview: no Audio Overview tile");
    EXPECT_EQ(gnb_listen("f").error().text(), "Couldn't open Audio Overview: no Audio Overview tile");

    answer([](const std::string& call) {
        if (call == "audioTile()")
            return parsed(R"({"ok":true,"x":2,"y":2})");
        if (call == "audioOptions()")
            return parsed(R"({"ok":false,"why":"dialog is not open"})");
        return json::Value();
    });
    EXPECT_EQ(gnb_audio_options().error().text(), "dialog is not open");
    // After one tile click the dialog is polled for 8 s; the count at that boundary may be 26 or
    // 27 reads.
    EXPECT_LE(m_page.count("audioOptions()"), 27u);
    EXPECT_GE(m_page.count("audioOptions()"), 26u);
    EXPECT_EQ(m_page.count("click 2,2"), 1u);
}

TEST_F(GnbPage, AudioDialogNeedsANotebook)
{
    // The fixture helper is bypassed here. State reports no notebook id, so the command stops
    // after reading state.
    m_page.answer = [](const std::string& call) {
        return call == "state()" ? parsed(R"({"id":null,"url":"https://notebooklm.google.com/"})") : json::Value();
    };
    EXPECT_EQ(gnb_audio_options().error().text(), kNoNotebook);
    EXPECT_EQ(m_page.calls(), std::vector<std::string> { "state()" });
}

TEST_F(GnbPage, ListenOpensSetsTheFocusAndPressesGenerate)
{
    int polls = 0;
    answer([&](const std::string& call) {
        if (call == "audioTile()")
            return parsed(R"({"ok":true,"x":2,"y":2})");
        if (call == "audioOptions()")
            return parsed(++polls < 3 ? R"({"ok":false})" : R"({"ok":true,"groups":[],"hasFocus":true})");
        if (call.rfind("focusAndGenerate(", 0) == 0)
            return parsed(R"({"ok":true,"x":9,"y":9})");
        return json::Value();
    });
    ASSERT_TRUE(gnb_listen("the \"main\" idea"));
    auto calls = m_page.calls();
    // The focus text is passed as a JSON literal, and the generate point is clicked last.
    EXPECT_EQ(calls[calls.size() - 2], R"(focusAndGenerate("the \"main\" idea"))");
    EXPECT_EQ(calls.back(), "click 9,9");
}

TEST_F(GnbPage, PickingAChoiceOfTheOpenList)
{
    const std::string choices = R"([{"k":0,"label":"English","x":1,"y":10},{"k":1,"label":"Deutsch","x":1,"y":20}])";
    answer([&](const std::string& call) {
        if (call == "dropdownChoices()")
            return parsed(choices);
        if (call == "openDropdown(0)")
            return parsed(R"({"ok":true,"x":4,"y":4})");
        if (call == "openDropdown(3)")
            return parsed(R"({"ok":false,"why":"dropdown missing"})");
        if (call == R"(pickOption("toggle", 1, 2))")
            return parsed(R"({"ok":true,"x":6,"y":6})");
        return json::Value();
    });
    // Only keys 0 and 1 are listed, so index 2 fails before any click.
    EXPECT_EQ(gnb_audio_pick(2).error().text(), kChoiceMissing);
    EXPECT_EQ(m_page.clicks(), 0u);
    ASSERT_TRUE(gnb_audio_pick(1));
    // Picking clicks the listed point of the choice with that key.
    EXPECT_EQ(m_page.calls().back(), "click 1,20");

    auto start = elapsed();
    // Opening a menu waits at least 400 ms before it returns the choices read from the page.
    EXPECT_EQ(json::write_compact(gnb_audio_menu(0).value()), json::write_compact(parsed(choices)));
    EXPECT_GE(elapsed() - start, 400ms);
    EXPECT_EQ(gnb_audio_menu(3).error().text(), "dropdown missing");
    // Choose opens the given menu and then clicks the choice listed under that key.
    ASSERT_TRUE(gnb_audio_choose(0, 0));
    EXPECT_EQ(m_page.calls().back(), "click 1,10");
    EXPECT_EQ(gnb_audio_choose(0, 2).error().text(), kChoiceMissing);
    ASSERT_TRUE(gnb_audio_set("toggle", 1, 2));
    EXPECT_EQ(m_page.calls().back(), "click 6,6");
    // A null answer to pickOption counts as the page not answering.
    EXPECT_EQ(gnb_audio_set("radio", 0, 0).error().text(), "the page did not answer");
}

} // namespace
} // namespace tn::gnotebook
