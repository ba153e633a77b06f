/*
 * Tests the chat page bridge against fake child webviews: finding views by label, DevTools calls
 * that answer, are dropped or never answer, page evaluation, synthetic clicks, file inputs, pauses
 * and the fixed error texts. The fixture creates one "ask-claude" view and installs a FakeClock
 * through ScopedClock, so answer limits and pauses come from that clock. Each test sets a page
 * handler that plays the page's side of every DevTools call, then reads back the calls the fake
 * recorded.
 */
#include "src/chat_model/bridge.h"

#include "chat_model/fake_clock.h"
#include "records/json/reader.h"
#include "support/fake_child_webviews.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tn::chat_model {
namespace {

using testing::FakeChildWebViews;

json::Value parse(const std::string& text)
{
    // Test literals are meant to be valid JSON, so value() is taken without checking.
    return json::parse(text).value();
}

class Bridge : public ::testing::Test {
protected:
    // Every test starts with this one view, which is why view() dereferences the lookup without a
    // check.
    Bridge() { m_fake.views->create(testing::view_spec("ask-claude", "https://claude.test/new")); }

    WebView view() { return *find_webview("ask-claude"); }

    testing::InstalledFakeViews m_fake;
    // m_clock is declared before m_use_clock, so it is built first and the ScopedClock has a clock
    // to install; FakeClock's default answer limit is 200 ms.
    std::shared_ptr<testing::FakeClock> m_clock = std::make_shared<testing::FakeClock>();
    ScopedClock m_use_clock { m_clock };
};

TEST_F(Bridge, FindsOnlyExistingViews)
{
    EXPECT_TRUE(find_webview("ask-claude"));
    EXPECT_FALSE(find_webview("ask-gemini"));
}

TEST_F(Bridge, AnswersAreReturnedAndSilenceEndsAtTheLimitOrAtOnce)
{
    m_fake.views->set_page([](const FakeChildWebViews::Call& call) -> std::optional<Result<json::Value>> {
        // A handler that returns nullopt gives the call no answer at all.
        if (call.params.find("expression")->as_string() == "drop")
            return std::nullopt; // the page's side lets go of the call
        return Result<json::Value>(parse(R"({"result":{"type":"number","value":3}})"));
    });
    auto answered = devtools_call(view(), "Runtime.evaluate", parse(R"({"expression":"1+2"})"));
    ASSERT_TRUE(answered);
    EXPECT_EQ(json::write_compact(answered.value()), R"({"result":{"type":"number","value":3}})");

    // A dropped call must fail at once: the whole call is expected to take under 150 ms, below the
    // 200 ms answer limit.
    auto start = std::chrono::steady_clock::now();
    auto dropped = devtools_call(view(), "Runtime.evaluate", parse(R"({"expression":"drop"})"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    ASSERT_FALSE(dropped);
    EXPECT_EQ(dropped.error().text(), "The chat page did not answer.");
}

TEST_F(Bridge, AnAnswerThatNeverComesEndsAtTheLimitAndALateOneIsDropped)
{
    // Keep the sender alive past the limit, as a page that never answers does.
    struct Keeper final : platform::DevTools {
        // Storing the callback keeps the call open, so only the answer limit can end it.
        void call(std::string_view, std::string, std::string, Done done) override { held = std::move(done); }
        Done held;
    };
    auto keeper = std::make_shared<Keeper>();
    auto start = std::chrono::steady_clock::now();
    auto silent = devtools_call(WebView { keeper, "ask-claude" }, "Runtime.evaluate", parse("{}"));
    auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.error().text(), "The chat page did not answer.");
    // At least 190 ms of real time, just under the 200 ms limit, shows the call waited out the
    // limit instead of failing at once.
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    keeper->held(json::Value(1)); // too late: nobody takes it, nothing breaks
}

TEST_F(Bridge, PageEvalReadsTheValueAndTurnsExceptionsIntoOneText)
{
    struct Case {
        const char* answer;
        const char* value; // or the error text
        bool ok;
    };
    // Both an undefined result and a missing result read as null; a null exceptionDetails is not
    // an exception; an object exceptionDetails gives one fixed text whatever it holds.
    const Case cases[] = {
        { R"({"result":{"type":"number","value":42}})", "42", true },
        { R"({"result":{"type":"undefined"}})", "null", true },
        { R"({})", "null", true },
        { R"({"result":{"type":"string","value":"in"},"exceptionDetails":null})", "\"in\"", true },
        { R"({"result":{"type":"object"},"exceptionDetails":{"text":"Uncaught"}})",
            "The chat page couldn't take that step.", false },
    };
    for (const Case& c : cases) {
        m_fake.views->set_page([&](const FakeChildWebViews::Call&) -> std::optional<Result<json::Value>> {
            return Result<json::Value>(parse(c.answer));
        });
        auto value = page_eval(view(), "x");
        ASSERT_EQ(value.is_ok(), c.ok) << c.answer;
        EXPECT_EQ(c.ok ? json::write_compact(value.value()) : value.error().text(), c.value) << c.answer;
    }
    // Only the last call's parameters are checked; awaitPromise and returnByValue are expected on
    // every evaluation.
    json::Value sent = m_fake.views->devtools().back().params;
    EXPECT_EQ(json::write_compact(sent), R"({"awaitPromise":true,"expression":"x","returnByValue":true})");
}

TEST_F(Bridge, ClickAtSendsAllThreeEventsWhateverTheyAnswer)
{
    // Refusing only the press shows that the release is still sent after a failed step.
    m_fake.views->set_page([](const FakeChildWebViews::Call& call) -> std::optional<Result<json::Value>> {
        if (call.params.find("type")->as_string() == "mousePressed")
            return Result<json::Value>(Error("refused"));
        return Result<json::Value>(parse("{}"));
    });
    // A NaN coordinate is expected to be written as JSON null; only the press carries buttons 1,
    // the move and release carry 0.
    click_at(view(), 10.5, std::nan(""));
    auto calls = m_fake.views->devtools();
    ASSERT_EQ(calls.size(), 3u);
    const char* expected[] = {
        R"({"button":"left","buttons":0,"clickCount":1,"type":"mouseMoved","x":10.5,"y":null})",
        R"({"button":"left","buttons":1,"clickCount":1,"type":"mousePressed","x":10.5,"y":null})",
        R"({"button":"left","buttons":0,"clickCount":1,"type":"mouseReleased","x":10.5,"y":null})",
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].method, "Input.dispatchMouseEvent");
        EXPECT_EQ(json::write_compact(calls[i].params), expected[i]);
    }
}

TEST_F(Bridge, FileInputsGetFilesOnlyWhenTheFinderGivesAnObject)
{
    // The finder must be evaluated without returnByValue, so the page hands back an object handle
    // (objectId) instead of a value.
    m_fake.views->set_page([](const FakeChildWebViews::Call& call) -> std::optional<Result<json::Value>> {
        if (call.method == "DOM.setFileInputFiles")
            return Result<json::Value>(parse("{}"));
        bool found = call.params.find("expression")->as_string() == "found";
        EXPECT_EQ(call.params.find("returnByValue"), nullptr);
        return Result<json::Value>(
            parse(found ? R"({"result":{"type":"object","objectId":"tn-1"}})" : R"({"result":{"type":"object"}})"));
    });
    // With no objectId the result is ok(false) and only the evaluate call is made, with no DOM
    // call.
    auto missing = set_file_input_files(view(), { "/c/a.pdf" }, "null");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing.value());
    EXPECT_EQ(m_fake.views->devtools().size(), 1u);

    auto set = set_file_input_files(view(), { "/c/a.pdf", "/c/b.md" }, "found");
    ASSERT_TRUE(set);
    EXPECT_TRUE(set.value());
    auto calls = m_fake.views->devtools();
    // Three calls: one from the first attempt, then the evaluate and DOM.setFileInputFiles of the
    // second.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].method, "DOM.setFileInputFiles");
    EXPECT_EQ(json::write_compact(calls[2].params), R"({"files":["/c/a.pdf","/c/b.md"],"objectId":"tn-1"})");
}

TEST_F(Bridge, PausesReadTheClock)
{
    // The 120 s pause passes at once on the FakeClock, which adds it to its slept total.
    pause_for(std::chrono::seconds(120));
    EXPECT_EQ(m_clock->slept(), std::chrono::seconds(120));
}

TEST(BridgeTexts, AlreadyExistsIsACaseSensitiveSubstring)
{
    // The match is on exact bytes: a capital A or a doubled space fails.
    EXPECT_TRUE(is_already_exists_error("a webview with the label quick-claude already exists"));
    EXPECT_TRUE(is_already_exists_error("already exists"));
    EXPECT_FALSE(is_already_exists_error("Already exists"));
    EXPECT_FALSE(is_already_exists_error("already  exists"));
    EXPECT_EQ(chat_pane_not_open_error().text(), "The chat pane is not open.");
    EXPECT_EQ(main_window_missing_error().text(), "main window is missing");
}

} // namespace
} // namespace tn::chat_model
