// The AI notebook's page library in a real WebKitGTK page (run under Xvfb),
// called through gnb_eval on the fixture pages of tests/fixtures/gnb.

#include "platform/linux/webkit_window.h"
#include "records/json/writer.h"
#include "src/gnotebook/frame.h"
#include "src/platform/child_webviews.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tn::gnotebook {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each test gets its own temporary folder and a WebKitWindow whose cache lies in it. open() loads
// the fixture in the pane view, and call() evaluates one library expression there.
class GnbLibrary : public ::testing::Test {
protected:
    // Opens the fixture copied to <temp>/notebook/Ab_9-x/index.html, so that
    // the page's path holds a notebook address.
    WebView open(const std::string& query)
    {
        // The folder name "Ab_9-x" is the notebook address in the page's path; state() reports it
        // back as "id".
        fs::path page = m_folder.path() / "notebook" / "Ab_9-x" / "index.html";
        fs::create_directories(page.parent_path());
        fs::copy_file(
            fs::path(TN_SOURCE_ROOT) / "tests/fixtures/gnb/library.html", page, fs::copy_options::overwrite_existing);
        bool loaded = false;
        platform::ChildViewSpec spec;
        spec.label = std::string(kPaneLabel);
        spec.address = "file://" + page.string() + query;
        spec.profile_folder = m_folder.path() / "profile";
        spec.rect = { 0, 0, 800, 600 };
        spec.on_load = [&loaded](platform::LoadPhase phase, const std::string&) {
            loaded = loaded || phase == platform::LoadPhase::Finished;
        };
        // Any pane under the same label is closed first, so a second open() in one test starts on
        // a fresh view.
        if (platform::child_webviews()->exists(kPaneLabel))
            (void)platform::child_webviews()->close(kPaneLabel);
        EXPECT_TRUE(platform::child_webviews()->create(spec));
        EXPECT_TRUE(m_window.wait_until([&] { return loaded; }));
        // Gives the page 100 ms more of the event loop after loading, before any call.
        m_window.pump_for(100ms);
        return *gnb_pane();
    }

    // Folds a success and a failure into one string, compact JSON or "error: " and the text, so
    // each expectation is a single string comparison.
    std::string call(const WebView& pane, const std::string& expression)
    {
        auto value = m_window.run([&] { return gnb_eval(pane, expression); });
        return value ? json::write_compact(value.value()) : "error: " + value.error().text();
    }

    // m_folder is declared before m_window, so it is built first and its path exists when m_window
    // is initialised. Members are destroyed in reverse, so the window goes before the folder.
    testing::TempFolder m_folder;
    testing::WebKitWindow m_window { m_folder.path() / "cache" };
};

TEST_F(GnbLibrary, StateListedSourcesAndRepliesOnFixturePages)
{
    // The same fixture answers differently by query: with "?listed=1" the source counts as listed,
    // and with an empty query it does not.
    WebView pane = open("?listed=1");
    auto state = m_window.run([&] { return gnb_eval(pane, "state()"); });
    ASSERT_TRUE(state) << state.error().text();
    EXPECT_EQ(json::write_compact(*state->find("id")), R"("Ab_9-x")");
    EXPECT_EQ(json::write_compact(*state->find("broken")), "true");
    EXPECT_EQ(json::write_compact(*state->find("title")), "null");
    EXPECT_EQ(call(pane, R"(sourcesListed(["  lecture 1.PDF "]))"), "[true]");
    EXPECT_EQ(call(pane, "reply()"), R"({"count":0,"done":false})");
    EXPECT_EQ(call(pane, "tab('chat')"), R"({"ok":true,"x":null})");

    // Reopening replaces the pane under the same label, so the local handle is reassigned to the
    // new view.
    pane = open("");
    EXPECT_EQ(call(pane, R"(sourcesListed(["  lecture 1.PDF "]))"), "[false]");
    EXPECT_EQ(call(pane, "sourceCount()"), "null");
}

} // namespace
} // namespace tn::gnotebook
