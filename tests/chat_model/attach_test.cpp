/*
 * Tests assistant_attach, which prepares a note as attachment files and puts them on the
 * clipboard. It then drives an embedded chat page through DevTools calls to attach the files, type
 * the question and send it. A fake child web view answers each Runtime.evaluate by matching
 * fragments of the script against the state in ChatPage, so each test steers the page by editing
 * m_page. A fake clock stands in for waiting, so the send-readiness timeout can be measured
 * without real delays, and the recording clipboard captures the file paths. The answer JSON
 * reports the file names and whether the box was found, the files attached and the message sent.
 */
#include "src/chat_model/attach.h"

#include "chat_model/fake_clock.h"
#include "chat_model/recording_clipboard.h"
#include "search/search_fixture.h"
#include "src/chat_model/prepare.h"
#include "src/platform/clipboard.h"
#include "support/fake_child_webviews.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tn::chat_model {
namespace {

using testing::FakeChildWebViews;
using namespace std::chrono_literals;

// A chat page as the step scripts see it.
struct ChatPage {
    // The find-box answer: whether the box was found, the drop point x and y, and fields the tests
    // do not vary.
    std::string box = R"({"found":true,"x":40,"y":500.5,"before":[0,0],"chips":0})";
    // Whether the file-input query finds an element.
    bool file_input = true;
    // Whether the check for held attachments answers true.
    bool shows_attachment = true;
    int ready_after = 0; // send-ready checks answering false first
    std::string click = "true"; // the click script's answer, or "throw"
    // Counts readiness checks, so ready_after can make the first ones fail.
    int ready_checks = 0;
};

class Attach : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset so the first attach names its files "Week 1 1"; each later attach in a test goes
        // up by one.
        attachment_counter().store(1);
        ASSERT_TRUE(m_fake.views->create(testing::view_spec("ask-claude", "https://claude.ai/new")));
        m_fake.views->set_page([this](const FakeChildWebViews::Call& call) { return answer(call); });
        testing::write_note(m_note, { testing::text_object("hello") });
    }

    // Routes on a distinctive fragment of each evaluated expression; non-evaluate DevTools calls
    // get an empty object, and unknown scripts answer null.
    std::optional<Result<json::Value>> answer(const FakeChildWebViews::Call& call)
    {
        auto value = [](const std::string& json) {
            return Result<json::Value>(testing::evaluated(json::parse(json).value()));
        };
        if (call.method != "Runtime.evaluate")
            return Result<json::Value>(json::Value(json::Object()));
        std::string expression = call.params.find("expression")->as_string();
        if (expression.find("box.scrollIntoView") != std::string::npos)
            return value(m_page.box);
        // Returns an object id when the page has a file input, and a null object otherwise, which
        // sends the code down the drag path.
        if (expression.find("querySelectorAll('input[type=") != std::string::npos)
            return Result<json::Value>(
                json::parse(m_page.file_input ? R"({"result":{"objectId":"tn-1"}})"
                                              : R"({"result":{"type":"object","subtype":"null"}})")
                    .value());
        if (expression.find("owHeld(marks) > 0") != std::string::npos)
            return value(m_page.shows_attachment ? "true" : "false");
        if (expression.find("execCommand('insertText'") != std::string::npos)
            return value("true");
        // "throw" answers with exceptionDetails, as a script that raised would.
        if (expression.find("b.click(); return true") != std::string::npos) {
            if (m_page.click == "throw")
                return Result<json::Value>(json::parse(R"({"result":{},"exceptionDetails":{}})").value());
            return value(m_page.click);
        }
        if (expression.find("aria-disabled') !== 'true'") != std::string::npos)
            return value(++m_page.ready_checks > m_page.ready_after ? "true" : "false");
        return value("null");
    }

    // Only the Input.* calls, the synthetic drag and key events, each shown with its type.
    std::vector<std::string> methods()
    {
        std::vector<std::string> out;
        for (const auto& call : m_fake.views->devtools())
            if (call.method.starts_with("Input."))
                out.push_back(call.method + " " + call.params.find("type")->as_string());
        return out;
    }
    std::string result(const AttachRequest& request)
    {
        auto attached = assistant_attach(request);
        return attached ? app::write_answer(attached.value()) : "error: " + attached.error().text();
    }
    // Attaches the test note to the claude pane with the question; the last field true lets the
    // message be sent, as the false case later shows.
    AttachRequest with_note(std::string text = "hi") { return { "claude", { m_note.string() }, text, true }; }

    testing::TempFolder m_folder;
    testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder.path() / "la").string() };
    std::filesystem::path m_note = m_folder.path() / "notes" / "Week 1.note";
    testing::InstalledFakeViews m_fake;
    std::shared_ptr<RecordingClipboard> m_clipboard = std::make_shared<RecordingClipboard>();
    platform::ScopedInstall<platform::Clipboard> m_install { m_clipboard };
    std::shared_ptr<testing::FakeClock> m_clock = std::make_shared<testing::FakeClock>();
    // Declared after m_clock, which it installs for the test's lifetime.
    ScopedClock m_use_clock { m_clock };
    ChatPage m_page;
};

// With a file input, DOM.setFileInputFiles receives the same paths that were put on the clipboard.
// No drag or key event is dispatched because the click sends, and the pane is focused twice.
TEST_F(Attach, FilesGoThroughTheFileInputThenTheQuestionIsTypedAndSent)
{
    EXPECT_EQ(result(with_note()),
        R"({"files":["Week 1 1.pdf","Week 1 1.md"],"found_box":true,"attached":true,"sent":true})");
    std::filesystem::path chat = m_folder.path() / "la" / "Tessarine" / "cache" / "chat";
    EXPECT_EQ(m_clipboard->files,
        (std::vector<std::string> { (chat / "Week 1 1.pdf").string(), (chat / "Week 1 1.md").string() }));
    auto calls = m_fake.views->devtools();
    auto set = std::find_if(calls.begin(), calls.end(), [](auto& c) { return c.method == "DOM.setFileInputFiles"; });
    ASSERT_NE(set, calls.end());
    EXPECT_EQ(json::write_compact(*set->params.find("files")),
        json::write_compact(
            json::parse("[\"" + (chat / "Week 1 1.pdf").string() + "\",\"" + (chat / "Week 1 1.md").string() + "\"]")
                .value()));
    // The find-box script carries the marks: the files' names without their extension.
    EXPECT_NE(m_fake.views->expressions()[0].find(R"(const marks = ["Week 1 1","Week 1 1"])"), std::string::npos);
    EXPECT_TRUE(methods().empty());
    auto focus = m_fake.views->calls();
    EXPECT_EQ(std::count(focus.begin(), focus.end(), "focus ask-claude"), 2);
}

// Without a file input the files are dragged onto the point the box script reported. If the page
// never shows the attachment, nothing is sent, and the counter has moved on to 2.
TEST_F(Attach, WithoutAFileInputTheFilesAreDroppedOnTheBox)
{
    m_page.file_input = false;
    EXPECT_EQ(result(with_note()),
        R"({"files":["Week 1 1.pdf","Week 1 1.md"],"found_box":true,"attached":true,"sent":true})");
    EXPECT_EQ(methods(),
        (std::vector<std::string> {
            "Input.dispatchDragEvent dragEnter", "Input.dispatchDragEvent dragOver", "Input.dispatchDragEvent drop" }));
    auto drop = m_fake.views->devtools();
    auto it = std::find_if(drop.begin(), drop.end(), [](auto& c) { return c.method == "Input.dispatchDragEvent"; });
    EXPECT_EQ(it->params.find("x")->as_number(), 40);
    EXPECT_EQ(it->params.find("y")->as_number(), 500.5);

    m_page.shows_attachment = false;
    EXPECT_EQ(result(with_note()),
        R"({"files":["Week 1 2.pdf","Week 1 2.md"],"found_box":true,"attached":false,"sent":false})");
}

TEST_F(Attach, ASendThatDidNotHappenIsNotReportedAsSent)
{
    struct Case {
        const char* click;
        int ready_after;
        const char* sent;
        bool enter;
    };
    // A click that answers false means there is no send button, so Enter is pressed. A click that
    // threw is treated as not run. A button that never becomes ready is waited on for just under
    // 30 s of fake time, then Enter is pressed, yet the answer still says not sent.
    const Case cases[] = {
        { "true", 0, "true", false }, { "false", 0, "true", true }, // no send button: Enter sends
        { "throw", 0, "false", false }, // the click script did not run: nothing pressed
        { "\"disabled\"", 1000, "false", true }, // the button never became ready
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh page and an empty call log.
        m_page = ChatPage();
        m_page.click = c.click;
        m_page.ready_after = c.ready_after;
        m_fake.views->forget_calls();
        auto slept_before = m_clock->slept();
        std::string answer = result(with_note());
        EXPECT_NE(answer.find(std::string("\"sent\":") + c.sent), std::string::npos) << c.click << " " << answer;
        bool pressed = !methods().empty();
        EXPECT_EQ(pressed, c.enter) << c.click;
        if (c.enter)
            EXPECT_EQ(methods(),
                (std::vector<std::string> { "Input.dispatchKeyEvent keyDown", "Input.dispatchKeyEvent keyUp" }));
        if (c.ready_after > 0) {
            auto waited = m_clock->slept() - slept_before;
            EXPECT_GT(waited, 29s);
            EXPECT_LT(waited, 30s);
        }
    }
}

// A sign-in wall means no box: the files are still prepared and copied, but nothing is attached or
// sent.
TEST_F(Attach, ASignInWallOrAMissingPaneStopsAfterTheClipboard)
{
    m_page.box = R"({"found":false,"signin":true,"url":"https://claude.ai/login"})";
    EXPECT_EQ(result(with_note()),
        R"({"files":["Week 1 1.pdf","Week 1 1.md"],"found_box":false,"attached":false,"sent":false})");
    EXPECT_EQ(m_clipboard->files.size(), 2u);

    // A host whose pane was never created fails, yet its files, now numbered 2, were already on
    // the clipboard.
    AttachRequest other = with_note();
    other.host = "gemini";
    EXPECT_EQ(result(other), "error: The chat pane is not open.");
    EXPECT_EQ(m_clipboard->files.front().substr(m_clipboard->files.front().size() - 12), "Week 1 2.pdf");
}

// A question without files skips the readiness checks, and the text is trimmed before typing; a
// blank question, or a request not to send, leaves sent false.
TEST_F(Attach, AQuestionAloneIsTypedAndSentAtOnce)
{
    EXPECT_EQ(
        result({ "claude", {}, "  why?  ", true }), R"({"files":[],"found_box":true,"attached":true,"sent":true})");
    EXPECT_TRUE(m_clipboard->files.empty());
    EXPECT_EQ(m_page.ready_checks, 0);
    auto expressions = m_fake.views->expressions();
    EXPECT_NE(expressions[1].find(R"(const text = "why?")"), std::string::npos);

    EXPECT_EQ(result({ "claude", {}, " ", true }), R"({"files":[],"found_box":true,"attached":true,"sent":false})");
    EXPECT_EQ(result({ "claude", {}, "q", false }), R"({"files":[],"found_box":true,"attached":true,"sent":false})");
}

// A missing note and one that is not a ZIP archive each end the command with their own message
// before any DevTools call.
TEST_F(Attach, NotesThatCannotBePreparedEndTheCommand)
{
    EXPECT_EQ(result({ "claude", { (m_folder.path() / "none.note").string() }, "", true }),
        "error: This note isn't saved yet, so it can't be attached.");
    std::filesystem::path damaged = m_folder.path() / "notes" / "Damaged.note";
    std::ofstream(damaged, std::ios::binary) << "not a zip archive";
    EXPECT_EQ(result({ "claude", { damaged.string() }, "", true }), "error: Couldn't read this note.");
    EXPECT_TRUE(m_fake.views->devtools().empty());
}

TEST_F(Attach, AnExportThatFailsSaysTheNoteCouldNotBePrepared)
{
    // A file where the cache folder belongs: the attachment folder cannot be made.
    std::filesystem::create_directories(m_folder.path() / "la" / "Tessarine");
    std::ofstream(m_folder.path() / "la" / "Tessarine" / "cache", std::ios::binary) << "in the way";
    // The export failure ends the command before any page script runs.
    EXPECT_EQ(result(with_note()), "error: Couldn't prepare this note.");
    EXPECT_TRUE(m_fake.views->devtools().empty());
}

} // namespace
} // namespace tn::chat_model
