/*
 * Tests the assistant panes: making each site's pane once with its own browser profile and minimum
 * size, parking the others, reporting page loads, opening conversation addresses, navigation,
 * bounds and focus, and moving the Google profile aside. The fixture gives each test a temporary
 * root, fake child webviews and a RecordingApp that collects events sent to the main window. Until
 * assistant_show has made a pane, the other calls succeed without touching any view.
 */
#include "src/chat_model/panes.h"

#include "chat_model/recording_app.h"

#include "src/chat_model/sites.h"
#include "support/fake_child_webviews.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tn::chat_model {
namespace {

// stat's result is ignored; the zeroed info gives mode 0 for a missing path, which fails the 0700
// checks.
unsigned mode_of(const std::filesystem::path& path)
{
    struct stat info { };
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

class Panes : public ::testing::Test {
protected:
    std::filesystem::path root() const { return m_folder.path() / "Tessarine"; }
    platform::ViewRect rect(double x, double y, double w, double h) { return { x, y, w, h }; }

    testing::TempFolder m_folder;
    testing::InstalledFakeViews m_fake;
    testing::RecordingApp m_app;
};

TEST_F(Panes, ShowMakesThePaneOnceWithItsProfileAndMinimumSize)
{
    // A width of 0 and height of 50 are raised to the 200 x 120 minimum; true means the pane was
    // newly made.
    auto made = assistant_show(&m_app, root(), "claude", rect(600, 80, 0, 50));
    ASSERT_TRUE(made) << made.error().text();
    EXPECT_TRUE(made.value());
    auto view = m_fake.views->view("ask-claude");
    EXPECT_EQ(view.spec.address, "https://claude.ai/new");
    EXPECT_EQ(view.spec.user_agent.size(), 111u);
    EXPECT_EQ(view.spec.profile_folder, root() / "browser" / "claude");
    // The shared browser folder and each profile folder get owner-only access.
    EXPECT_EQ(mode_of(root() / "browser"), 0700u);
    EXPECT_EQ(mode_of(root() / "browser" / "claude"), 0700u);
    EXPECT_EQ(view.rect.w, 200);
    EXPECT_EQ(view.rect.h, 120);

    // Showing again returns false, reuses the pane, applies the full new rectangle and leaves it
    // visible.
    auto again = assistant_show(&m_app, root(), "claude", rect(10, 20, 500, 400));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again.value());
    view = m_fake.views->view("ask-claude");
    EXPECT_EQ(view.rect.x, 10);
    EXPECT_EQ(view.rect.w, 500);
    EXPECT_EQ(view.rect.h, 400);
    EXPECT_TRUE(view.visible);
}

TEST_F(Panes, ShowingOnePaneParksTheOthersAndUnknownKeysMeanClaude)
{
    ASSERT_TRUE(assistant_show(&m_app, root(), "claude", rect(600, 80, 500, 700)));
    // Showing gemini parks claude: hidden, at x -8000, width 1.
    ASSERT_TRUE(assistant_show(&m_app, root(), "gemini", rect(600, 80, 500, 700)));
    auto claude = m_fake.views->view("ask-claude");
    EXPECT_FALSE(claude.visible);
    EXPECT_EQ(claude.rect.x, -8000);
    EXPECT_EQ(claude.rect.w, 1);
    EXPECT_EQ(m_fake.views->view("ask-gemini").spec.address, "https://gemini.google.com/app");

    // An unknown key falls back to claude; false because that pane already exists, and gemini is
    // hidden in turn.
    auto shown = assistant_show(&m_app, root(), "perplexity", rect(0, 0, 300, 300));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown.value()); // the Claude pane, which exists
    EXPECT_TRUE(m_fake.views->view("ask-claude").visible);
    EXPECT_FALSE(m_fake.views->view("ask-gemini").visible);
}

TEST_F(Panes, WithoutAWindowNothingIsMade)
{
    // Without a main window, showing fails with the fixed text and makes nothing.
    m_fake.views->main_window = false;
    auto made = assistant_show(&m_app, root(), "x", rect(0, 0, 0, 50));
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().text(), "main window is missing");
}

TEST_F(Panes, PageLoadsAreReportedToTheMainWindowAndPopUpsLoadInPlace)
{
    ASSERT_TRUE(assistant_show(&m_app, root(), "calendar", rect(0, 0, 300, 300)));
    auto spec = m_fake.views->view("ask-calendar").spec;
    EXPECT_EQ(spec.address, "https://calendar.google.com/calendar/r");
    // Started is reported as "loading" and Finished as "loaded", with the host key and the address
    // as detail.
    spec.on_load(platform::LoadPhase::Started, "https://calendar.google.com/calendar/r");
    spec.on_load(platform::LoadPhase::Finished, "https://calendar.google.com/calendar/r");
    EXPECT_EQ(m_app.events(),
        (std::vector<std::string> {
            R"(assistant {"host":"calendar","kind":"loading","detail":"https://calendar.google.com/calendar/r"})",
            R"(assistant {"host":"calendar","kind":"loaded","detail":"https://calendar.google.com/calendar/r"})" }));

    // Pop-up addresses load in the same pane and on_new_window returns false; about:blank loads
    // nothing and the previous address stays.
    EXPECT_FALSE(spec.on_new_window("https://accounts.google.com/x"));
    EXPECT_EQ(m_fake.views->view("ask-calendar").address, "https://accounts.google.com/x");
    EXPECT_FALSE(spec.on_new_window("about:blank"));
    EXPECT_EQ(m_fake.views->view("ask-calendar").address, "https://accounts.google.com/x");
}

TEST_F(Panes, OpenAcceptsOnlyTheKeysOwnHttpsSite)
{
    struct Case {
        const char* host;
        const char* url;
        const char* error; // empty: accepted
    };
    // chatgpt accepts both its hosts over https only and rejects another site; an unknown key
    // takes a claude address; an unparseable address fails with the parser's own text.
    const Case cases[] = {
        { "chatgpt", "https://chatgpt.com/c/1", "" }, { "chatgpt", "https://chat.openai.com/c/1", "" },
        { "chatgpt", "http://chatgpt.com/c/1", "not a chat address" },
        { "chatgpt", "https://claude.ai/chat/1", "not a chat address" },
        { "gemini", "https://gemini.google.com/app/1", "" }, { "unknown", "https://claude.ai/chat/1", "" },
        { "calendar", "https://claude.ai/chat/1", "" },
        { "claude", "not an address", "*" }, // the address parser's own text
    };
    for (const Case& c : cases) {
        auto opened = assistant_open(c.host, c.url);
        std::string error = opened ? std::string() : opened.error().text();
        if (std::string_view(c.error) == "*")
            EXPECT_TRUE(!error.empty() && error != "not a chat address") << error;
        else
            EXPECT_EQ(error, c.error) << c.host << " " << c.url;
    }
    // With no pane open, even accepted addresses load nothing.
    EXPECT_TRUE(m_fake.views->calls().empty()); // no pane was open: nothing loaded

    ASSERT_TRUE(assistant_show(&m_app, root(), "chatgpt", rect(0, 0, 300, 300)));
    ASSERT_TRUE(assistant_open("chatgpt", "https://chat.openai.com/c/7"));
    EXPECT_EQ(m_fake.views->view("ask-chatgpt").address, "https://chat.openai.com/c/7");
}

TEST_F(Panes, NavigationBoundsAndFocusActOnAnOpenPaneOnly)
{
    // Before any pane exists these succeed and make no calls.
    EXPECT_TRUE(assistant_nav("claude", "back"));
    EXPECT_TRUE(assistant_bounds("claude", rect(1, 2, 3, 4)));
    EXPECT_TRUE(assistant_focus("claude"));
    EXPECT_TRUE(m_fake.views->calls().empty());

    ASSERT_TRUE(assistant_show(&m_app, root(), "claude", rect(0, 0, 300, 300)));
    // Hiding first shows that bounds never make the pane visible again.
    hide_panes("");
    ASSERT_TRUE(assistant_nav("claude", "back"));
    ASSERT_TRUE(assistant_nav("claude", "forward"));
    ASSERT_TRUE(assistant_nav("claude", "reload"));
    ASSERT_TRUE(assistant_nav("claude", "new"));
    ASSERT_TRUE(assistant_bounds("claude", rect(5, 6, 100, 50)));
    ASSERT_TRUE(assistant_focus("claude"));
    auto calls = m_fake.views->calls();
    // The last six calls: back and forward run as page scripts, and new loads the site's start
    // address.
    std::vector<std::string> tail(calls.end() - 6, calls.end());
    EXPECT_EQ(tail,
        (std::vector<std::string> { "evaluate history.back() ask-claude", "evaluate history.forward() ask-claude",
            "reload ask-claude", "load https://claude.ai/new ask-claude", "place ask-claude", "focus ask-claude" }));
    auto view = m_fake.views->view("ask-claude");
    // Bounds apply the same 200 x 120 minimum as show.
    EXPECT_EQ(view.rect.w, 200);
    EXPECT_EQ(view.rect.h, 120);
    EXPECT_FALSE(view.visible); // bounds never show a hidden pane
}

TEST_F(Panes, TheNotebookPaneOpensOnTheWebAppsHomePage)
{
    auto made = assistant_show(&m_app, root(), "notebook", rect(0, 0, 300, 300));
    ASSERT_TRUE(made) << made.error().text();
    EXPECT_TRUE(*made);
    EXPECT_EQ(m_fake.views->view("ask-notebook").address.rfind("https://notebooklm.google.com/", 0), 0u);
    // The notebook pane uses the gemini profile folder.
    EXPECT_EQ(m_fake.views->view("ask-notebook").spec.profile_folder, root() / "browser" / "gemini");
}

TEST_F(Panes, GoogleProfileMovesAsideOnlyWithoutALinkedAccount)
{
    // With nothing there yet and no linked account, the path is just returned.
    auto first = google_profile_dir(root(), false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.value(), root() / "browser" / "google");
    std::filesystem::create_directories(first.value() / "kept");

    // With a linked account the folder and its contents are kept.
    ASSERT_TRUE(google_profile_dir(root(), true));
    EXPECT_TRUE(std::filesystem::exists(first.value() / "kept"));

    // Without a link an existing folder moves to a name starting with google-old- and a fresh one
    // takes its place; one such folder, since the first call had nothing to move.
    ASSERT_TRUE(google_profile_dir(root(), false));
    EXPECT_FALSE(std::filesystem::exists(first.value() / "kept"));
    int old = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root() / "browser")) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("google-old-")) {
            ++old;
            EXPECT_TRUE(std::filesystem::exists(entry.path() / "kept"));
        }
    }
    EXPECT_EQ(old, 1);
}

TEST(Sites, LabelsAndConversationHostsByKey)
{
    EXPECT_EQ(assistant_label("gemini"), "ask-gemini");
    EXPECT_EQ(assistant_label("notebook"), "ask-notebook");
    // Keys are case-sensitive: "Gemini" falls back to the claude label.
    EXPECT_EQ(assistant_label("Gemini"), "ask-claude");
    // calendar has no quick view of its own and maps to quick-claude.
    EXPECT_EQ(quick_webview_label("calendar"), "quick-claude");
    EXPECT_EQ(quick_webview_label("chatgpt"), "quick-chatgpt");
    EXPECT_EQ(profile_name("notebook"), "gemini");
    EXPECT_EQ(quick_start_address("gemini"), "https://gemini.google.com/app");
}

} // namespace
} // namespace tn::chat_model
