/*
 * Checks run_quick_ask, which asks a question in a hidden chat web view and sends the reply to the
 * app as "quick" events carrying id, text, done, error, url and thinking. The fixture names every
 * page script on a ScriptedBridge so tests can script answers and count calls. By default the
 * message box is found at 40,500, typing and the send click succeed, and every poll returns the
 * finished reply "4". A fake clock makes every wait virtual, a recording app and a recording
 * clipboard capture what leaves the run, and quick-log.txt in the folder keeps a step-by-step log.
 * mark_sent_on_click stamps the virtual time of the send click, so polled() gives seconds since
 * the question went out and tests can show page states at chosen times.
 */
#include "src/chat_model/quick_ask.h"

#include "chat_model/fake_clock.h"
#include "chat_model/recording_app.h"
#include "chat_model/recording_clipboard.h"
#include "chat_model/scripted_bridge.h"
#include "src/chat_model/page_scripts.h"
#include "src/chat_model/prepare.h"
#include "src/chat_model/quick_scripts.h"
#include "src/chat_model/quick_views.h"
#include "src/platform/clipboard.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tn::chat_model {
namespace {

using testing::ScriptedBridge;
using namespace std::chrono_literals;

// A found box with nothing before it; x 40, y 500 is where the drag events of the upload test
// land.
constexpr const char* kBox = R"({"found":true,"x":40,"y":500,"before":[],"chips":0})";

class QuickAsk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scripts are named by their exact text, so the box finder is named in the form built with
        // an empty array.
        m_bridge.name(find_box_script(json::Value(json::Array())), "find");
        m_bridge.name(poll_script(), "poll");
        m_bridge.name(snapshot_script(), "snapshot");
        m_bridge.name(baseline_script(), "baseline");
        m_bridge.name(send_ready_script(), "ready");
        m_bridge.name(quick_send_click_script(), "click");
        m_bridge.name(private_chat_script(), "private");
        m_bridge.name(std::string(file_input_survey_script()), "survey");
        m_bridge.name(std::string(image_input_finder()), "image finder");
        m_bridge.name(std::string(file_input_finder()), "document finder");
        m_bridge.name(focus_box_script(), "focus");
        m_bridge.name(composer_call_script("tnmState()"), "tnmState");
        // These three scripts embed their input (the typed text, the payloads, a wait loop), so
        // they are matched by a substring of their text.
        m_bridge.name_containing("execCommand('insertText'", "type");
        m_bridge.name_containing("const payloads = ", "page paste or drop");
        m_bridge.name_containing("await owSleep(300); } return false;", "wait");
        m_bridge.value("find", kBox);
        m_bridge.value("baseline", "true");
        m_bridge.value("type", "true");
        m_bridge.value("click", "true");
        m_bridge.value("snapshot", R"({"url":"https://claude.ai/new","box":"","ready":"complete"})");
        // The default reply shows from the first poll on.
        reply_after(0, "4");
    }

    // The reply "text" shows from `seconds` into the polling, finished.
    void reply_after(double seconds, std::string text)
    {
        // `found` turns true once `seconds` of virtual time have passed since m_sent; writing is
        // always false and the URL is the same conversation each time.
        m_bridge.on("poll", [this, seconds, text](const ScriptedBridge::Call&) -> std::optional<Result<json::Value>> {
            json::Object answer;
            bool found = polled() >= seconds;
            answer.set("found", json::Value(found));
            answer.set("writing", json::Value(false));
            answer.set("url", json::Value("https://claude.ai/chat/42"));
            if (found)
                answer.set("text", json::Value(text));
            return Result<json::Value>(json::Value(std::move(answer)));
        });
    }
    // Seconds since the question was sent (virtual time).
    double polled() const
    {
        // Without mark_sent_on_click, m_sent keeps its default time point, so the count runs from
        // the clock's start instead of from the send.
        auto since = m_clock->now() - m_sent;
        return std::chrono::duration<double>(since).count();
    }
    void mark_sent_on_click()
    {
        // Stamps the send time at the moment the send button is clicked, and still reports the
        // click as successful.
        m_bridge.on("click", [this](const ScriptedBridge::Call&) -> std::optional<Result<json::Value>> {
            m_sent = m_clock->now();
            return Result<json::Value>(json::Value(true));
        });
    }

    QuickAskRequest request()
    {
        QuickAskRequest r;
        r.id = 7;
        r.host = "claude";
        r.text = "  2+2?  ";
        r.fresh = true;
        return r;
    }
    Result<void> run(const QuickAskRequest& r) { return run_quick_ask(&m_app, m_folder.path(), r); }
    std::string log() const
    {
        std::ifstream in(m_folder.path() / "quick-log.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    size_t log_count(const std::string& text) const
    {
        std::string all = log();
        size_t n = 0;
        // The search resumes one character after each hit, so overlapping matches are counted too.
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }
    std::string last_event() const
    {
        auto all = m_app.events();
        return all.empty() ? "" : all.back();
    }
    std::filesystem::path stage(const std::string& name)
    {
        std::filesystem::path folder = chat_folder();
        std::filesystem::create_directories(folder);
        // The bytes are only the PNG signature; the file is returned by its canonical path, the
        // form the expectations compare against.
        std::ofstream(folder / name) << "\x89PNG";
        return std::filesystem::canonical(folder / name);
    }

    testing::TempFolder m_folder;
    testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder.path() / "la").string() };
    testing::InstalledFakeViews m_fake;
    ScriptedBridge m_bridge { *m_fake.views };
    testing::RecordingApp m_app;
    std::shared_ptr<RecordingClipboard> m_clipboard = std::make_shared<RecordingClipboard>();
    // Installs the recording clipboard as the platform clipboard for the test, which is why
    // m_clipboard is declared first.
    platform::ScopedInstall<platform::Clipboard> m_install { m_clipboard };
    std::shared_ptr<testing::FakeClock> m_clock = std::make_shared<testing::FakeClock>();
    ScopedClock m_use_clock { m_clock };
    std::chrono::steady_clock::time_point m_sent;
};

TEST_F(QuickAsk, ALoginWallOrAMissingBoxIsOneErrorEvent)
{
    m_bridge.value("find", R"({"found":false,"signin":false,"url":"https://h/signin"})");
    ASSERT_TRUE(run(request()));
    EXPECT_EQ(m_app.events(),
        std::vector<std::string> {
            R"(quick {"id":7,"text":"","done":true,"error":"signin","url":"https://h/signin","thinking":null})" });

    m_bridge.value("find", R"({"found":false,"signin":false,"url":"https://h/chat"})");
    ASSERT_TRUE(run(request()));
    EXPECT_EQ(
        last_event(), R"(quick {"id":7,"text":"","done":true,"error":"nobox","url":"https://h/chat","thinking":null})");
    // Neither case types the question.
    EXPECT_EQ(m_bridge.count("type"), 0u);
}

TEST_F(QuickAsk, ASiteTheViewCouldNotReachEndsTheRunAtOnceAndIsTriedAgainNextTime)
{
    // The view's on_load callback is fed the page loads directly, standing for the browser's load
    // phases.
    ASSERT_TRUE(quick_chat_webview(m_folder.path(), "claude"));
    auto loads = m_fake.views->view("quick-claude").spec.on_load;
    ASSERT_TRUE(loads);
    auto page_loads = [&](std::initializer_list<platform::LoadPhase> phases) {
        for (platform::LoadPhase phase : phases)
            loads(phase, "https://claude.ai/new");
    };
    // A load that fails before it finishes marks the site as unreachable.
    page_loads({ platform::LoadPhase::Started, platform::LoadPhase::Failed, platform::LoadPhase::Finished });
    m_fake.views->set_address("quick-claude", "https://claude.ai/chat/earlier");
    QuickAskRequest again = request();
    again.fresh = false;
    // The run ends at once with "unreachable", before looking for the box, even though it was not
    // asked for a new chat.
    ASSERT_TRUE(run(again));
    EXPECT_EQ(m_app.events(),
        std::vector<std::string> {
            R"(quick {"id":7,"text":"","done":true,"error":"unreachable","url":null,"thinking":null})" });
    EXPECT_EQ(m_bridge.count("find"), 0u);
    // A run after a failure loads the site again, even when not asked for a new chat.
    EXPECT_EQ(m_fake.views->view("quick-claude").address, chat_start_url("claude"));

    // After a clean load the next run answers normally, so the failure was not kept.
    page_loads({ platform::LoadPhase::Started, platform::LoadPhase::Finished });
    ASSERT_TRUE(run(request()));
    EXPECT_NE(last_event().find(R"("text":"4","done":true,"error":null)"), std::string::npos);
}

TEST_F(QuickAsk, ThePageGetsSixChancesToAnswerTheSearch)
{
    // The first five box searches throw, each is logged as a retry, and the sixth succeeds.
    int failures = 5;
    m_bridge.on("find", [&](const ScriptedBridge::Call&) -> std::optional<Result<json::Value>> {
        if (failures-- > 0)
            return Result<json::Value>(Error("threw"));
        return Result<json::Value>(json::parse(kBox).value());
    });
    ASSERT_TRUE(run(request()));
    EXPECT_EQ(log_count("page not ready (The chat page couldn't take that step.), retrying"), 5u);
    EXPECT_NE(last_event().find(R"("text":"4","done":true)"), std::string::npos);

    // With six failures, every chance is used up: the run returns the page error and sends no
    // event at all.
    failures = 6;
    size_t before = m_app.events().size();
    auto failed = run(request());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "The chat page couldn't take that step.");
    EXPECT_EQ(m_app.events().size(), before);
}

TEST_F(QuickAsk, ResumeReopensOnlyAnotherConversationOfTheSameSite)
{
    // The view already shows conversation 1, with a trailing slash.
    ASSERT_TRUE(m_fake.views->create(testing::view_spec("quick-claude", "https://claude.ai/chat/1/")));
    auto loads = [&] {
        size_t n = 0;
        for (const auto& call : m_fake.views->calls())
            n += call.starts_with("load ");
        return n;
    };
    QuickAskRequest r = request();
    r.fresh = false;
    // The same conversation without the slash, another site and an http address of this site are
    // all left alone: nothing is loaded and nothing is logged as reopening.
    r.resume = "https://claude.ai/chat/1";
    ASSERT_TRUE(run(r));
    r.resume = "https://elsewhere.test/c/1";
    ASSERT_TRUE(run(r));
    r.resume = "http://claude.ai/chat/2";
    ASSERT_TRUE(run(r));
    EXPECT_EQ(loads(), 0u);
    EXPECT_EQ(log_count("reopening"), 0u);

    // Only another https conversation of the same site is loaded into the view.
    r.resume = "https://claude.ai/chat/2";
    ASSERT_TRUE(run(r));
    EXPECT_EQ(m_fake.views->view("quick-claude").address, "https://claude.ai/chat/2");
    EXPECT_EQ(log_count("reopening the card's chat"), 1u);
}

TEST_F(QuickAsk, AnyOtherHostAsksClaudeOnANewChat)
{
    QuickAskRequest r = request();
    // An unknown host falls back to Claude's new-chat address, in a view placed off screen at x
    // -6000.
    r.host = "other";
    ASSERT_TRUE(run(r));
    EXPECT_EQ(m_fake.views->view("quick-claude").spec.address, "https://claude.ai/new");
    EXPECT_EQ(m_fake.views->view("quick-claude").rect.x, -6000);
    // The question goes out trimmed, replacing what the box held.
    EXPECT_NE(m_bridge.trail().size(), 0u);
    EXPECT_EQ(m_bridge.count("type"), 1u);
}

TEST_F(QuickAsk, AReplyStableSinceItsLastChangeEndsOnTheEighthPoll)
{
    // Each poll returns the same "4", so the run sends one event that is not done and then, on the
    // eighth poll, the finished one.
    mark_sent_on_click();
    ASSERT_TRUE(run(request()));
    EXPECT_EQ(m_app.events(),
        (std::vector<std::string> {
            R"(quick {"id":7,"text":"4","done":false,"error":null,"url":"https://claude.ai/chat/42","thinking":null})",
            R"(quick {"id":7,"text":"4","done":true,"error":null,"url":"https://claude.ai/chat/42","thinking":null})" }));
    EXPECT_EQ(m_bridge.count("poll"), 8u);
    EXPECT_NE(log().find("] done after 8 polls\n"), std::string::npos);
}

TEST_F(QuickAsk, PollingEndsAtAWallANoticeOrAnAlertOnlyAfterTheirTimes)
{
    mark_sent_on_click();
    struct Case {
        const char* key;
        const char* value;
        double from; // seconds the page shows it (also between 3 and 3.5 s for the wall)
        double ends_after;
        const char* error;
    };
    // Signin shows from 6 s and must not end the run during its brief showing between 3 and 3.5 s.
    // The limit text, trimmed, ends the run just after 2 s, and the page error ends it just after
    // 3 s, even though both show from the start.
    for (const Case& c : { Case { "signin", "true", 6, 6, "signin" },
             Case {
                 "limit", "\"  You have hit your message limit.  \"", 0, 2, "limit:You have hit your message limit." },
             Case { "error", "\"Something went wrong\"", 0, 3, "pageerror:Something went wrong" } }) {
        SCOPED_TRACE(c.key);
        std::string key = c.key;
        json::Value shown = json::parse(c.value).value();
        double from = c.from;
        double ended_at = 0;
        // Keeps the time of the last poll, so the run's end can be placed in time.
        m_bridge.on("poll", [&, key, shown, from](const ScriptedBridge::Call&) -> std::optional<Result<json::Value>> {
            json::Object answer;
            answer.set("found", json::Value(false));
            answer.set("url", json::Value("https://claude.ai/new"));
            double t = polled();
            ended_at = t;
            if (t >= from || (key == "signin" && t >= 3 && t <= 3.5))
                answer.set(key, shown);
            return Result<json::Value>(json::Value(std::move(answer)));
        });
        ASSERT_TRUE(run(request()));
        // The last poll comes within 0.36 s after the time at which the state may end the run.
        EXPECT_GT(ended_at, c.ends_after);
        EXPECT_LT(ended_at, c.ends_after + 0.36);
        EXPECT_NE(
            last_event().find(std::string("\"done\":true,\"error\":") + json::write_compact(json::Value(c.error))),
            std::string::npos)
            << last_event();
    }
    EXPECT_NE(log().find("page error: Something went wrong\n"), std::string::npos);
}

TEST_F(QuickAsk, ABusyPageEndsAfterFiveMinutesWithItsTextOrAsNoReply)
{
    mark_sent_on_click();
    std::string part;
    // Busy with no text: the run ends just after 300 s of virtual time with "noreply".
    m_bridge.on("poll", [&](const ScriptedBridge::Call&) -> std::optional<Result<json::Value>> {
        json::Object answer;
        answer.set("found", json::Value(!part.empty()));
        answer.set("writing", json::Value(true));
        if (!part.empty())
            answer.set("text", json::Value(part));
        return Result<json::Value>(json::Value(std::move(answer)));
    });
    ASSERT_TRUE(run(request()));
    EXPECT_EQ(last_event(), R"(quick {"id":7,"text":"","done":true,"error":"noreply","url":null,"thinking":null})");
    EXPECT_GT(polled(), 300);
    EXPECT_LT(polled(), 301);

    // "Part" was sent once while the page was not busy, then it kept writing.
    int polls = 0;
    // "Part" is seen once while the page is not busy and then keeps being written; when time runs
    // out the run ends with that text instead of "noreply".
    m_bridge.on("poll", [&](const ScriptedBridge::Call&) -> std::optional<Result<json::Value>> {
        json::Object answer;
        answer.set("found", json::Value(true));
        answer.set("writing", json::Value(++polls > 1));
        answer.set("text", json::Value("Part"));
        return Result<json::Value>(json::Value(std::move(answer)));
    });
    ASSERT_TRUE(run(request()));
    EXPECT_EQ(last_event(), R"(quick {"id":7,"text":"Part","done":true,"error":null,"url":null,"thinking":null})");
}

TEST_F(QuickAsk, StopEndsThePollingWithTheLastText)
{
    mark_sent_on_click();
    int polls = 0;
    // The stop comes during the fourth poll, which still returns its text; polling ends after it,
    // while the page is still writing.
    m_bridge.on("poll", [&](const ScriptedBridge::Call&) -> std::optional<Result<json::Value>> {
        if (++polls == 4)
            quick_stop();
        json::Object answer;
        answer.set("found", json::Value(true));
        answer.set("writing", json::Value(polls > 2));
        answer.set("text", json::Value("Half an answer"));
        return Result<json::Value>(json::Value(std::move(answer)));
    });
    ASSERT_TRUE(run(request()));
    EXPECT_EQ(
        last_event(), R"(quick {"id":7,"text":"Half an answer","done":true,"error":null,"url":null,"thinking":null})");
    EXPECT_EQ(polls, 4);
    // The last entry of the log counts the polls made.
    std::string all = log();
    // The last step entry: its label line, then the snapshot.
    size_t last_step = all.rfind("] ", all.rfind("\n{"));
    EXPECT_EQ(all.substr(last_step, 21), "] done after 4 polls\n");
    // No log entry follows the "done" entry.
    EXPECT_EQ(all.find("\n[", last_step), std::string::npos);
}

TEST_F(QuickAsk, PicturesGoThroughTheFileInputAloneWhenItWorks)
{
    // The image finder hands back an object id, the survey reports an image input that takes
    // several files, and the wait succeeds.
    std::filesystem::path picture = stage("analyze-1-0.png");
    m_bridge.on("image finder", [](const ScriptedBridge::Call&) -> std::optional<Result<json::Value>> {
        return Result<json::Value>(json::parse(R"({"result":{"objectId":"input-1"}})").value());
    });
    m_bridge.value("wait", "true");
    m_bridge.value("survey", R"("image/* multi")");
    m_bridge.value("ready", "true");
    QuickAskRequest r = request();
    // The path is trimmed before it is sent to the file input.
    r.file_paths = { " " + picture.string() + " " };
    ASSERT_TRUE(run(r));
    auto set = m_bridge.calls("DOM.setFileInputFiles");
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(json::write_compact(set[0].params),
        R"({"files":[)" + json::write_compact(json::Value(picture.string())) + R"(],"objectId":"input-1"})");
    // When the input takes the file, no other route is tried: no document finder, no page paste or
    // drop, no drag and no clipboard.
    EXPECT_EQ(m_bridge.count("document finder"), 0u);
    EXPECT_EQ(m_bridge.count("page paste or drop"), 0u);
    EXPECT_TRUE(m_bridge.calls("Input.dispatchDragEvent").empty());
    EXPECT_TRUE(m_clipboard->files.empty());
    EXPECT_NE(log().find("] file inputs: \"image/* multi\"; input shown=true\n"), std::string::npos);
    EXPECT_NE(log().find("] attach 1 file(s): shown=true via=input\n"), std::string::npos);
}

TEST_F(QuickAsk, WhenNoRouteWorksADisabledInputMeansNoUpload)
{
    std::filesystem::path picture = stage("analyze-2-0.png");
    // Of the four paths, only the staged picture is attached: a file outside the chat folder, a
    // link in it pointing outside and a missing file are all left out ("attach 1 file(s)").
    std::filesystem::path outside = m_folder.path() / "elsewhere.png";
    std::ofstream(outside) << "x";
    std::filesystem::create_symlink(outside, chat_folder() / "link.png");
    m_bridge.value("wait", "false");
    m_bridge.value("survey", R"("image/* multi disabled")");
    size_t trail_at_clipboard = 0;
    // Records how many bridge calls had been made when the files went on the clipboard, so the
    // next call can be checked.
    m_clipboard->on_set = [&] { trail_at_clipboard = m_bridge.trail().size(); };
    QuickAskRequest r = request();
    r.file_paths = { picture.string(), outside.string(), (chat_folder() / "link.png").string(),
        (m_folder.path() / "missing.png").string() };
    ASSERT_TRUE(run(r));
    // The wait fails and the only input is disabled, so no route worked and the run ends with
    // "noupload" without typing the question.
    EXPECT_EQ(last_event(), R"(quick {"id":7,"text":"","done":true,"error":"noupload","url":null,"thinking":null})");
    EXPECT_NE(log().find("] attach 1 file(s): shown=false via=paste\n"), std::string::npos);
    EXPECT_EQ(m_bridge.count("type"), 0u);

    // The page routes, then the real drop at the box, then Ctrl+V with the
    // files put on the clipboard just before it.
    json::Value files = json::parse("[" + json::write_compact(json::Value(picture.string())) + "]").value();
    auto drops = m_bridge.calls("Input.dispatchDragEvent");
    ASSERT_EQ(drops.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The drop goes at the box's position 40,500, in three steps: dragEnter, dragOver, drop.
        const char* type = std::array { "dragEnter", "dragOver", "drop" }[i];
        EXPECT_EQ(json::write_compact(drops[i].params),
            R"({"data":{"dragOperationsMask":1,"files":)" + json::write_compact(files) + R"(,"items":[]},"type":")"
                + type + R"(","x":40.0,"y":500.0})");
    }
    auto keys = m_bridge.calls("Input.dispatchKeyEvent");
    ASSERT_EQ(keys.size(), 2u);
    // Ctrl+V: modifiers 2 is Ctrl, and the key-down carries the paste command.
    EXPECT_EQ(json::write_compact(keys[0].params),
        R"({"code":"KeyV","commands":["paste"],"key":"v","modifiers":2,"type":"keyDown","windowsVirtualKeyCode":86})");
    EXPECT_EQ(json::write_compact(keys[1].params),
        R"({"code":"KeyV","commands":[],"key":"v","modifiers":2,"type":"keyUp","windowsVirtualKeyCode":86})");
    EXPECT_EQ(m_clipboard->files, std::vector<std::string> { picture.string() });
    auto trail = m_bridge.trail();
    ASSERT_GT(trail_at_clipboard, 0u);
    // The clipboard is filled right after the single drop and right before the box is focused for
    // the paste.
    EXPECT_EQ(trail[trail_at_clipboard], "focus");
    EXPECT_EQ(std::count(trail.begin(), trail.begin() + trail_at_clipboard, "Input.dispatchDragEvent drop"), 1);
    EXPECT_EQ(m_bridge.count("page paste or drop"), 2u);

    // A page with no file input at all takes the question without them.
    m_bridge.value("survey", R"("none")");
    ASSERT_TRUE(run(r));
    EXPECT_EQ(m_bridge.count("type"), 1u);
    EXPECT_NE(last_event().find(R"("text":"4","done":true)"), std::string::npos);
}

TEST_F(QuickAsk, TheLogIsPrivateAndWrittenInKeyOrder)
{
    ASSERT_TRUE(run(request()));
    std::string all = log();
    // The log begins with the host and the fresh flag. Each entry is a bracketed time and a label,
    // followed here by the page snapshot printed with its keys in order.
    EXPECT_TRUE(all.starts_with("claude fresh=true\n\n[")) << all;
    EXPECT_NE(
        all.find("] message box: {\"before\":[],\"chips\":0,\"found\":true,\"x\":40,\"y\":500}\n{\n  \"box\": \"\",\n"
                 "  \"ready\": \"complete\",\n  \"url\": \"https://claude.ai/new\"\n}\n\n"),
        std::string::npos)
        << all;
    struct stat info { };
    ASSERT_EQ(::stat((m_folder.path() / "quick-log.txt").c_str(), &info), 0);
    // The log can be read and written only by its owner.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // With no main window the run fails after its first step; the log is started afresh for gemini
    // and holds only that step, three lines in all.
    m_fake.views->main_window = false;
    QuickAskRequest r = request();
    r.host = "gemini";
    auto failed = run(r);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "main window is missing");
    all = log();
    EXPECT_TRUE(all.starts_with("gemini fresh=true\n\n[")) << all;
    EXPECT_TRUE(all.ends_with("] opening the chat view\n")) << all;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3);
}

TEST(QuickAskHelpers, AddressesAndAnswers)
{
    // Login addresses are recognised by path parts such as "signin" and "ServiceLogin", or by an
    // accounts.google host; "SignIn" in capitals is not one.
    EXPECT_TRUE(is_login_url("https://x.test/auth/signin?next=1"));
    EXPECT_TRUE(is_login_url("https://x.test/v3/ServiceLogin"));
    EXPECT_FALSE(is_login_url("https://x.test/SignIn"));
    EXPECT_TRUE(is_login_url("https://accounts.google.de/o"));
    EXPECT_FALSE(is_login_url("https://claude.ai/chat/1"));
    EXPECT_EQ(chat_start_url("gemini"), "https://gemini.google.com/app");
    // An unknown host starts on Claude's new-chat page.
    EXPECT_EQ(chat_start_url("x"), "https://claude.ai/new");
    // Preferences parse only from text that is valid JSON, and a bare number counts too.
    EXPECT_FALSE(parse_quick_prefs(std::nullopt));
    EXPECT_FALSE(parse_quick_prefs("{model"));
    EXPECT_TRUE(parse_quick_prefs("3")->is_number());
    // Only the JSON boolean true counts, not the string "true" and not an error.
    EXPECT_TRUE(is_json_true(json::Value(true)));
    EXPECT_FALSE(is_json_true(json::Value("true")));
    EXPECT_FALSE(is_json_true(Error("x")));
}

} // namespace
} // namespace tn::chat_model
