/*
 * Tests the hidden quick chat views. chat_status checks the site, then reuses an open ask pane or
 * makes or reuses a view labelled quick-<site>, and evaluates the sign-in script until the page
 * settles. quick_release waits and then closes the quick views, unless a stop comes during the
 * wait or a QuickViewUse marks a view. quick_chat_webview waits when another caller is making the
 * same view at the same moment. The fixture installs fake child webviews and a fake clock, so
 * sleeps are counted rather than taken, and on_sleep hooks let a test act in the middle of a wait.
 */
#include "src/chat_model/quick_views.h"

#include "chat_model/fake_clock.h"
#include "src/chat_model/page_loads.h"
#include "src/chat_model/page_scripts.h"
#include "support/fake_child_webviews.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace tn::chat_model {
namespace {

using testing::FakeChildWebViews;
using namespace std::chrono_literals;

class QuickViews : public ::testing::Test {
protected:
    // The page answers the sign-in check with the given value.
    void answer_status(json::Value value)
    {
        // The lambda copies value, so each call to answer_status replaces the page. Every call,
        // whatever its method, then gets that value back as an evaluation result.
        m_fake.views->set_page([value](const FakeChildWebViews::Call&) -> std::optional<Result<json::Value>> {
            return Result<json::Value>(testing::evaluated(value));
        });
    }

    testing::TempFolder m_folder;
    testing::InstalledFakeViews m_fake;
    // m_use_clock is declared after m_clock and is built from it, so this order must stay. The
    // fake clock is in use for the whole test.
    std::shared_ptr<testing::FakeClock> m_clock = std::make_shared<testing::FakeClock>();
    ScopedClock m_use_clock { m_clock };
};

TEST_F(QuickViews, StatusIsForTheThreeChatSitesOnly)
{
    // calendar is not one of the chat sites, so the call fails with "unknown chat" before any
    // webview call is made.
    auto status = chat_status(m_folder.path(), "calendar");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text(), "unknown chat");
    EXPECT_TRUE(m_fake.views->calls().empty());
}

TEST_F(QuickViews, StatusMakesTheHiddenViewAndAnswersWhatThePageSays)
{
    // The first check creates quick-gemini at x -6000 with a size of 900 by 1000 and sleeps 1500ms
    // once. The first answer, "in", settles at once, so exactly one evaluation is made.
    answer_status(json::Value("in"));
    auto status = chat_status(m_folder.path(), "gemini");
    ASSERT_TRUE(status) << status.error().text();
    EXPECT_EQ(status.value(), "in");
    auto view = m_fake.views->view("quick-gemini");
    EXPECT_EQ(view.spec.address, "https://gemini.google.com/app");
    EXPECT_EQ(view.rect.x, -6000);
    EXPECT_EQ(view.rect.w, 900);
    EXPECT_EQ(view.rect.h, 1000);
    // The hidden view refuses to open a new window, even for a link on the same site.
    EXPECT_FALSE(view.spec.on_new_window("https://gemini.google.com/x"));
    EXPECT_EQ(m_clock->slept(), 1500ms); // a new view gets time to load
    ASSERT_EQ(m_fake.views->expressions().size(), 1u);
    EXPECT_EQ(m_fake.views->expressions()[0], chat_status_script());

    answer_status(json::Value("out"));
    status = chat_status(m_folder.path(), "gemini");
    ASSERT_TRUE(status);
    EXPECT_EQ(status.value(), "out");
    // The second check reuses quick-gemini, so slept stays at 1500ms instead of growing to 3000ms.
    EXPECT_EQ(m_clock->slept(), 1500ms); // the view was there already

    // The hidden view's loads are recorded, so a run can tell a site it could not reach.
    ASSERT_TRUE(view.spec.on_load);
    // A failed load marks the page unreachable. A later Started followed by Finished makes it
    // reachable again.
    view.spec.on_load(platform::LoadPhase::Failed, view.spec.address);
    EXPECT_TRUE(page_unreachable("quick-gemini"));
    view.spec.on_load(platform::LoadPhase::Started, view.spec.address);
    view.spec.on_load(platform::LoadPhase::Finished, view.spec.address);
    EXPECT_FALSE(page_unreachable("quick-gemini"));
}

TEST_F(QuickViews, AnOpenPaneIsAskedInstead)
{
    // When an ask-claude pane already exists, the status is read from that pane: no quick-claude
    // view is made, and the last devtools call goes to ask-claude.
    ASSERT_TRUE(m_fake.views->create(testing::view_spec("ask-claude", "https://claude.ai/new")));
    answer_status(json::Value("in"));
    ASSERT_EQ(chat_status(m_folder.path(), "claude").value(), "in");
    EXPECT_FALSE(m_fake.views->exists("quick-claude"));
    EXPECT_EQ(m_fake.views->devtools().back().label, "ask-claude");
}

TEST_F(QuickViews, AStatusThatNeverSettlesIsUnknownAfterTwelveTries)
{
    ASSERT_TRUE(m_fake.views->create(testing::view_spec("quick-chatgpt", "https://chatgpt.com/")));
    int tries = 0;
    // Odd tries answer "wait" and even tries throw, and neither counts as settled. The status is
    // therefore "unknown", not an error, after 12 evaluations and 12 pauses of 800ms (9600ms in
    // all). The view already exists, so no 1500ms load pause is added.
    m_fake.views->set_page([&](const FakeChildWebViews::Call&) -> std::optional<Result<json::Value>> {
        // Waiting pages and pages that throw both count as not settled.
        if (++tries % 2)
            return Result<json::Value>(testing::evaluated(json::Value("wait")));
        return Result<json::Value>(json::parse(R"({"exceptionDetails":{}})").value());
    });
    auto status = chat_status(m_folder.path(), "chatgpt");
    ASSERT_TRUE(status);
    EXPECT_EQ(status.value(), "unknown");
    EXPECT_EQ(tries, 12);
    EXPECT_EQ(m_clock->slept(), 12 * 800ms);
}

TEST_F(QuickViews, ReleaseClosesUnlessARunOrStopCameOrAViewIsInUse)
{
    for (const char* label : { "quick-claude", "quick-gemini", "quick-chatgpt" })
        ASSERT_TRUE(m_fake.views->create(testing::view_spec(label, "https://x.test/")));

    // A stop during the wait: nothing closes.
    m_clock->on_sleep = [] { quick_stop(); };
    // quick_stop runs during the 120s wait and cancels the release, so all three views stay open.
    // The stop also evaluates the click-stop script once in each of the three views.
    quick_release();
    m_clock->on_sleep = nullptr;
    EXPECT_TRUE(m_fake.views->exists("quick-claude"));
    EXPECT_EQ(m_clock->slept(), 120s);
    EXPECT_EQ(m_fake.views->expressions(), std::vector<std::string>(3, click_stop_script()));

    // A view in use (a sign-in check holds its mark) stays; the others close.
    {
        // For its scope, checking marks quick-gemini as in use, so this release closes only the
        // other two views. Once the mark is gone, the next release closes quick-gemini as well.
        QuickViewUse checking("quick-gemini");
        quick_release();
    }
    EXPECT_FALSE(m_fake.views->exists("quick-claude"));
    EXPECT_TRUE(m_fake.views->exists("quick-gemini"));
    EXPECT_FALSE(m_fake.views->exists("quick-chatgpt"));
    quick_release();
    EXPECT_FALSE(m_fake.views->exists("quick-gemini"));
}

TEST_F(QuickViews, StopMovesTheCounterEvenWithoutViews)
{
    uint64_t before = quick_run_counter().load();
    // The stop adds exactly one to the run counter even when no view exists, and it makes no
    // devtools call.
    quick_stop();
    EXPECT_EQ(quick_run_counter().load(), before + 1);
    EXPECT_TRUE(m_fake.views->devtools().empty());
}

TEST_F(QuickViews, AViewMadeAtTheSameMomentIsWaitedFor)
{
    // A refusal that says the label already exists is taken as another caller making the view, so
    // the code pauses and looks again. On the third pause the view appears, and the result is that
    // existing view with created false.
    m_fake.views->refuse_create = "a webview with the label quick-claude Already Exists";
    // The other caller's view appears while this one waits.
    int pauses = 0;
    m_clock->on_sleep = [&] {
        if (++pauses == 3) {
            m_fake.views->refuse_create.reset();
            (void)m_fake.views->create(testing::view_spec("quick-claude", "https://claude.ai/new"));
        }
    };
    auto view = quick_chat_webview(m_folder.path(), "claude");
    ASSERT_TRUE(view) << view.error().text();
    EXPECT_FALSE(view->created);
    EXPECT_EQ(pauses, 3);

    // Any other refusal text is passed back as the error, unchanged.
    m_fake.views->refuse_create = "the framework refused";
    auto refused = quick_chat_webview(m_folder.path(), "gemini");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "the framework refused");
}

} // namespace
} // namespace tn::chat_model
