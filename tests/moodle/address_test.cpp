/*
 * Tests the address rules and commands of the Moodle pane. Addresses from parse_address feed the
 * predicates that tell site pages, sign-in pages and Moodle pages apart. moodle_open_external, the
 * navigation filter and moodle_new_window send outside links to the browser through the installed
 * Opener. The pane commands act on fake child web views. RecordingOpener is installed for the
 * length of a test, so each address meant for the browser is recorded in order instead of opened.
 * The pane tests depend on call order: the first ensure_moodle_webview creates the view, later
 * calls only update it, and hiding or closing changes what the next call finds.
 */
#include "src/moodle/address.h"
#include "src/moodle/channel.h"
#include "src/moodle/pane.h"
#include "src/platform/opener.h"
#include "support/fake_child_webviews.h"

#include <gtest/gtest.h>

namespace tn::moodle {
namespace {

// Returns the parsed address, or records a failure and returns a default Address so that the case
// loop keeps going.
Address parsed(const std::string& text)
{
    auto address = parse_address(text);
    EXPECT_TRUE(address) << text;
    return address ? address.value() : Address {};
}

// An Opener that records each address passed to open_address and reports success for every call
// without opening anything.
class RecordingOpener final : public platform::Opener {
public:
    Result<void> open_file(const std::filesystem::path&) override { return {}; }
    Result<void> show_file(const std::filesystem::path&) override { return {}; }
    Result<void> open_address(const std::string& address) override
    {
        opened.push_back(address);
        return {};
    }
    std::vector<std::string> opened;
};

TEST(MoodleAddress, RulesTellThePagesApart)
{
    struct Case {
        const char* address;
        bool site, sign_in, moodle_page, moodle_login;
    };
    // Hosts and the login path are matched without regard to case, and a trailing dot on the host
    // is ignored. ".." segments are resolved before the login check. A host that only ends in the
    // site name is outside the site. Only http and https addresses count as site addresses, though
    // an ftp one can still match a sign-in rule.
    const Case cases[] = {
        { "https://moodle.university.example/my/courses.php", true, false, true, false },
        { "https://moodle.university.example/login/index.php", true, false, false, true },
        { "https://moodle.university.example/login/../auth/shibboleth/", true, false, false, false },
        { "https://MOODLE.University.Example/Login/x", true, false, false, true },
        { "https://login.university.example/idp/profile", true, true, false, false },
        { "https://moodle.login.university.example/", true, false, false, false },
        { "https://www.university.example/SAML/x", true, true, false, false },
        { "https://www.university.example/news", true, false, false, false },
        { "https://idp.federation.example/x", true, true, false, false },
        { "https://university.example./", true, false, false, false },
        { "https://notuniversity.example/", false, false, false, false },
        { "http://login.university.example/idp", true, true, false, false },
        { "ftp://login.university.example/", false, true, false, false },
    };
    for (const Case& c : cases) {
        Address address = parsed(c.address);
        EXPECT_EQ(is_site_address(address), c.site) << c.address;
        EXPECT_EQ(is_sign_in_page(address), c.sign_in) << c.address;
        EXPECT_EQ(is_moodle_page(address), c.moodle_page) << c.address;
        EXPECT_EQ(is_moodle_login_page(address), c.moodle_login) << c.address;
    }
    // A start address off the Moodle host, or one that does not parse, falls back to the default;
    // a Moodle address is kept with its query.
    EXPECT_EQ(moodle_start_address("https://evil.example/"), moodle_site().default_start_address);
    EXPECT_EQ(moodle_start_address("::"), moodle_site().default_start_address);
    EXPECT_EQ(moodle_start_address("https://moodle.university.example/course/view.php?id=3"),
        "https://moodle.university.example/course/view.php?id=3");
}

TEST(MoodleAddress, OutsideLinksGoToTheBrowserByArgumentVector)
{
    auto opener = std::make_shared<RecordingOpener>();
    platform::ScopedInstall<platform::Opener> installed(opener);
    struct Case {
        std::string text;
        std::string error; // empty: opened
    };
    // Only http and https links reach the opener. The internal message host is refused, and so are
    // addresses holding a quote, a line feed or U+0085. Percent signs and spaces are passed on
    // unchanged.
    const Case cases[] = {
        { "mailto:a@b.example", "Only http(s) links open in the browser." },
        { "file:///etc/passwd", "Only http(s) links open in the browser." },
        { "https://tessarine-msg.local/moodle-msg?d=x", "That address cannot be opened." },
        { "https://example.org/a\"b", "That address cannot be opened." },
        { "https://example.org/a\nb", "That address cannot be opened." },
        { "https://example.org/a\u0085b", "That address cannot be opened." },
        { "https://example.org/%VAR% x", "" },
        { "https://example.org/a b", "" },
    };
    for (const Case& c : cases) {
        auto opened = moodle_open_external(c.text);
        // An empty expected error means the call succeeded.
        EXPECT_EQ(opened ? "" : opened.error().text(), c.error) << c.text;
    }
    // Only the two accepted links reached the opener, in call order.
    EXPECT_EQ(opener->opened, (std::vector<std::string> { "https://example.org/%VAR% x", "https://example.org/a b" }));
}

TEST(MoodleAddress, NavigationFilterKeepsThePaneOnTheSites)
{
    auto opener = std::make_shared<RecordingOpener>();
    platform::ScopedInstall<platform::Opener> installed(opener);
    struct Case {
        const char* address;
        bool gesture;
        bool allowed;
    };
    // The pane allows Moodle pages, federation pages and about:blank, and refuses plain http on
    // the Moodle host. A refused address goes to the browser only when it came from a user gesture
    // and is an outside http(s) link.
    const Case cases[] = {
        { "https://moodle.university.example/course/view.php?id=1", false, true },
        { "https://idp.federation.example/sso", false, true },
        { "about:blank", false, true },
        { "https://example.org/clicked", true, false },
        { "https://example.org/framed", false, false },
        { "mailto:x@y.example", true, false },
        { "file:///etc/passwd", true, false },
        { "tessarine://app/index.html", true, false },
        { "https://tessarine-msg.local/moodle-msg?x=1", true, false },
        { "http://moodle.university.example/course/view.php?id=1", false, false },
        { "http://moodle.university.example/clicked", true, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(moodle_navigation_filter({ c.address, c.gesture, false, "" }), c.allowed) << c.address;
    EXPECT_EQ(opener->opened,
        (std::vector<std::string> { "https://example.org/clicked", "http://moodle.university.example/clicked" }));
    // A new-window request is refused in the pane, and its address goes to the browser.
    EXPECT_FALSE(moodle_new_window("https://example.org/popup"));
    EXPECT_EQ(opener->opened.back(), "https://example.org/popup");
    // A plain http Moodle address is not accepted as a start address.
    EXPECT_EQ(moodle_start_address("http://moodle.university.example/my/"), moodle_site().default_start_address);
}

TEST(MoodlePane, CommandsWithoutAPaneDoNothingAndLimitScripts)
{
    // With no pane created, each command succeeds without any call reaching the fake views.
    testing::InstalledFakeViews fake;
    // The script limit includes its bound: exactly kMaxScriptBytes passes, and one more byte
    // fails.
    EXPECT_TRUE(moodle_eval(std::string(kMaxScriptBytes, ' ')));
    EXPECT_EQ(moodle_eval(std::string(kMaxScriptBytes + 1, ' ')).error().text(), "Script is too large.");
    EXPECT_TRUE(moodle_bounds({ 1, 2, 3, 4 }));
    EXPECT_TRUE(moodle_reload());
    EXPECT_TRUE(moodle_back());
    moodle_hide();
    EXPECT_TRUE(fake.views->calls().empty());
    // A path segment equal to "lectures" in any case counts; a longer segment or one with a space
    // does not.
    for (auto [path, expected] : { std::pair { "/home/a/Lectures/x.note", true }, { "/LECTURES", true },
             { "/home/lectures2/x", false }, { "/home/my lectures/x", false } })
        EXPECT_EQ(moodle_suggest(path), expected) << path;
}

TEST(MoodlePane, ShowMakesTheViewOnceWithItsMinimumSize)
{
    testing::InstalledFakeViews fake;
    // mkdtemp replaces the X characters in place, so the buffer must be writable.
    char pattern[] = "/tmp/tn-pane-XXXXXX";
    std::filesystem::path root = mkdtemp(pattern);
    // True means the view was created. An off-site start address becomes the default, and the 50
    // by 40 size is raised to the 200 by 120 minimum.
    auto made = ensure_moodle_webview(root, "https://other.example/", { 10, 20, 50, 40 });
    ASSERT_TRUE(made);
    EXPECT_TRUE(made.value());
    auto view = fake.views->view(kPaneLabel);
    EXPECT_EQ(view.spec.address, moodle_site().default_start_address);
    EXPECT_EQ(view.rect.w, 200);
    EXPECT_EQ(view.rect.h, 120);
    EXPECT_TRUE(view.spec.on_page_message && view.spec.on_navigation);
    EXPECT_EQ(view.spec.init_script.find("moodle-msg"), std::string::npos) << "no message travels by address";
    // The browser profile folder is created with owner-only permissions.
    EXPECT_EQ(std::filesystem::status(root / "browser" / "moodle").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_all);

    // A second call returns false, resizes the existing view and keeps its address instead of
    // navigating.
    auto again = ensure_moodle_webview(root, "https://moodle.university.example/x", { 0, 0, 1000, 700 });
    ASSERT_TRUE(again);
    EXPECT_FALSE(again.value());
    EXPECT_EQ(fake.views->view(kPaneLabel).rect.w, 1000);
    EXPECT_EQ(fake.views->view(kPaneLabel).address, moodle_site().default_start_address);
    moodle_hide();
    EXPECT_FALSE(fake.views->view(kPaneLabel).visible);
    // Hiding also moves the view off screen to x -8000.
    EXPECT_EQ(fake.views->view(kPaneLabel).rect.x, -8000);

    // With the main window gone and the pane closed, the next call cannot create a view and
    // reports why.
    fake.views->main_window = false;
    ASSERT_TRUE(fake.views->close(kPaneLabel));
    EXPECT_EQ(ensure_moodle_webview(root, "", { 0, 0, 1, 1 }).error().text(), "main window is missing");
    // The root came from mkdtemp rather than a TempFolder, so it is removed by hand.
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace tn::moodle
