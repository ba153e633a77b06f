#include "search_fixture.h"

#include "src/search/pdf_index.h"
#include "src/search/search_index.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace tn;

namespace {

class RecordingApp final : public platform::AppHandle {
public:
    void emit(std::string_view event, const json::Value& payload, platform::EventTarget target) override
    {
        emit_json(event, json::write_compact(payload), target);
    }
    void emit_json(std::string_view event, const std::string& compact_json, platform::EventTarget target) override
    {
        std::scoped_lock lock(mutex);
        events.push_back(std::string(event) + " " + compact_json);
        everywhere = everywhere && target == platform::EventTarget::Everywhere;
    }
    void show_main_window() override { }
    void set_tray_visible(bool) override { }
    void request_exit(int) override { }
    std::string version() const override { return "1.3.28"; }

    std::vector<std::string> taken()
    {
        std::scoped_lock lock(mutex);
        return events;
    }

    std::mutex mutex;
    std::vector<std::string> events;
    bool everywhere = true;
};

HomeItem notebook_item(const std::string& path)
{
    return HomeItem { HomeNotebook { path } };
}
HomeItem note_item(const std::string& path)
{
    return HomeItem { HomeNote { path } };
}
HomeItem group_item(std::vector<HomeItem> items)
{
    HomeGroup group;
    group.items = std::move(items);
    return HomeItem { group };
}

std::string progress(const char* state, int done, int total)
{
    return std::string("pdf-index {\"state\":\"") + state + "\",\"done\":" + std::to_string(done)
        + ",\"total\":" + std::to_string(total) + "}";
}

TEST(AllHomePaths, EntersGroupsAtEveryDepth)
{
    std::vector<HomeItem> home { notebook_item("/a"),
        group_item({ note_item("/b.note"), group_item({ notebook_item("/c") }) }), group_item({}),
        note_item("/d.note") };
    EXPECT_EQ(search::all_home_paths(home), (std::vector<std::string> { "/a", "/b.note", "/c", "/d.note" }));
}

TEST(PdfIndexJob, ReportsEveryRootOfBothPassesInOrder)
{
    RecordingApp app;
    std::vector<std::string> builds;
    std::vector<HomeItem> home { notebook_item("/nb1"), notebook_item("/nb2"), group_item({ note_item("/g/n.note") }) };
    search::pdf_index_job(&app, home, std::chrono::milliseconds(0), [&](const std::string& root, uint64_t budget) {
        builds.push_back(root + "@" + (budget == search::kNoPageBudget ? std::string("all") : std::to_string(budget)));
    });
    std::vector<std::string> expected;
    for (int done = 0; done <= 6; ++done)
        expected.push_back(progress("running", done, 6));
    expected.push_back(progress("done", 6, 6));
    EXPECT_EQ(app.taken(), expected);
    EXPECT_TRUE(app.everywhere);
    EXPECT_EQ(builds,
        (std::vector<std::string> {
            "/nb1@100", "/nb2@100", "/g/n.note@100", "/nb1@all", "/nb2@all", "/g/n.note@all" }));
}

TEST(PdfIndexJob, AnEmptyHomeSendsTwoEvents)
{
    RecordingApp app;
    search::pdf_index_job(&app, {}, std::chrono::milliseconds(0), [](const std::string&, uint64_t) { FAIL(); });
    EXPECT_EQ(app.taken(), (std::vector<std::string> { progress("running", 0, 0), progress("done", 0, 0) }));
}

class Gate : public ::testing::Test {
protected:
    tn::testing::SearchFolders m_env;
    std::chrono::steady_clock::time_point m_now = std::chrono::steady_clock::now();
    search::PdfIndexGate m_gate { [this] { return m_now; } };
    RecordingApp m_app;

    void wait_idle()
    {
        for (int i = 0; i < 500 && m_gate.running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(m_gate.running());
    }
    ~Gate() override { wait_idle(); }
};

TEST_F(Gate, StartsAtMostOnceInThreeHundredSeconds)
{
    EXPECT_TRUE(m_gate.start_if_due(&m_app, m_env.paths, {}));
    wait_idle();
    m_now += std::chrono::seconds(299);
    EXPECT_FALSE(m_gate.start_if_due(&m_app, m_env.paths, {}));
    m_now += std::chrono::seconds(1);
    EXPECT_TRUE(m_gate.start_if_due(&m_app, m_env.paths, {})) << "a refused early attempt does not move the next start";
    wait_idle();
    EXPECT_EQ(m_app.taken().size(), 4u) << "two jobs over an empty Home";
}

TEST_F(Gate, ARequestWhileAJobRunsStartsNoneButCounts)
{
    // A root that takes a while: its notebook holds a note to index.
    tn::testing::write_note(m_env / "nb/a.note", { tn::testing::text_object("x") });
    std::vector<HomeItem> home { notebook_item((m_env / "nb").string()) };
    EXPECT_TRUE(m_gate.start_if_due(&m_app, m_env.paths, home));
    m_now += std::chrono::seconds(300);
    // The job pauses 50 ms after each of its two root builds: still running.
    EXPECT_FALSE(m_gate.start_if_due(&m_app, m_env.paths, home));
    wait_idle();
    m_now += std::chrono::seconds(299);
    EXPECT_FALSE(m_gate.start_if_due(&m_app, m_env.paths, home)) << "the refused request still counts";
    m_now += std::chrono::seconds(1);
    EXPECT_TRUE(m_gate.start_if_due(&m_app, m_env.paths, home));
}

} // namespace
