/*
 * Tests the address rules of the notebook pane: which addresses the embedded pane may load, and
 * which it hands to the system opener instead. It also covers how a notebook address is cut down
 * to its canonical form and how an account is written into the query. The rest checks the small
 * parsers for numbers, view records, tab names and paths. A recording opener is installed in the
 * first test so that handoffs to the outside browser can be checked in the order they happened.
 */
#include "src/gnotebook/address.h"

#include "records/json/reader.h"
#include "src/gnotebook/pane_rules.h"
#include "src/platform/installed.h"
#include "src/platform/opener.h"

#include <gtest/gtest.h>

namespace tn::gnotebook {
namespace {

// Stands in for the platform opener. Only address handoffs are recorded, and file opens succeed
// with no effect, so the tests see exactly which addresses left the pane.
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

TEST(GnbPaneRules, ThePaneStaysOnTheWebAppAndItsSignIn)
{
    auto opener = std::make_shared<RecordingOpener>();
    // The recorder stays installed until this scope ends, so every refused address with a gesture
    // below reaches it.
    platform::ScopedInstall<platform::Opener> installed(opener);
    struct Case {
        const char* address;
        bool gesture;
        bool allowed;
    };
    // Addresses that pass are https on the notebook host or the sign-in hosts, about:blank and
    // blob:. Plain http, a look-alike host that only starts with the notebook host, and other
    // sites are refused whether or not a gesture started them.
    const Case cases[] {
        { "https://notebooklm.google.com/notebook/x", false, true },
        { "https://accounts.google.com/ServiceLogin", false, true },
        { "https://myaccount.google.com/", true, true },
        { "about:blank", false, true },
        { "blob:https://notebooklm.google.com/5f1c", false, true },
        { "http://notebooklm.google.com/notebook/x", false, false },
        { "https://notebooklm.google.com.example.org/", false, false },
        { "https://claude.ai/framed", false, false },
        { "https://claude.ai/clicked", true, false },
        { "file:///etc/passwd", true, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(gnb_navigation_filter({ c.address, c.gesture, false, "" }), c.allowed) << c.address;
    // Of the two refused cases with a gesture, only the https one reaches the opener; the file
    // address is dropped.
    EXPECT_EQ(opener->opened, std::vector<std::string> { "https://claude.ai/clicked" });
    // New-window requests are never kept in the pane. The https one goes to the opener, while
    // about:blank is refused without being opened, as the recorded list shows.
    EXPECT_FALSE(gnb_new_window("https://claude.ai/popup"));
    EXPECT_FALSE(gnb_new_window("about:blank"));
    EXPECT_EQ(opener->opened, (std::vector<std::string> { "https://claude.ai/clicked", "https://claude.ai/popup" }));
    EXPECT_TRUE(on_notebook_site("https://notebooklm.google.com/"));
    EXPECT_FALSE(on_notebook_site("https://accounts.google.com/"));
    EXPECT_EQ(off_site_text(),
        "The Gemini Notebook pane is not showing notebooklm.google.com. Open your notebook there first.");
}

TEST(GnbAddress, CanonicalNotebookAddresses)
{
    struct Case {
        const char* address;
        std::optional<std::string> canonical;
    };
    const std::string host = "https://notebooklm.google.com";
    // Scheme and host are matched without regard to case, and only /notebook/<id> is kept, with
    // extra path, query and fragment dropped. An id with a dot, http, another host, an empty id
    // and a different first segment all give no result.
    const Case cases[] {
        { "https://notebooklm.google.com/notebook/Ab_9-x/more?q=1#f", host + "/notebook/Ab_9-x" },
        { "HTTPS://NotebookLM.Google.com/notebook/x", host + "/notebook/x" },
        { "https://notebooklm.google.com/notebook/a.b", std::nullopt },
        { "http://notebooklm.google.com/notebook/x", std::nullopt },
        { "https://example.org/notebook/x", std::nullopt },
        { "https://notebooklm.google.com/notebook/", std::nullopt },
        { "https://notebooklm.google.com/notebooks/x", std::nullopt },
        { "not an address", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(canonical_notebook_url(c.address), c.canonical) << c.address;
}

TEST(GnbAddress, TheAccountReplacesTheWholeQuery)
{
    const std::string address = "https://notebooklm.google.com/notebook/x?a=1&authuser=2#f";
    struct Case {
        std::optional<std::string> account;
        std::string expected;
    };
    // The account is trimmed and must hold an @ with no inner space. A valid account replaces the
    // whole query, so both a=1 and the old authuser vanish, and it is percent-encoded with
    // lower-case hex (@ becomes %40, + becomes %2b). Any other account leaves the address
    // unchanged, fragment included.
    const Case cases[] {
        { " me@x.org ", "https://notebooklm.google.com/notebook/x?authuser=me%40x.org#f" },
        { std::nullopt, address },
        { "   ", address },
        { "me.x.org", address },
        { "me @x.org", address },
        { "a+b@x.org", "https://notebooklm.google.com/notebook/x?authuser=a%2bb%40x.org#f" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(with_authuser(address, c.account), c.expected) << c.account.value_or("(none)");
    // An address that cannot be parsed comes back as given.
    EXPECT_EQ(with_authuser("::", "me@x.org"), "::");
}

TEST(GnbAddress, NumbersViewsAndTabs)
{
    // The first authuser wins, and only a decimal value counts as an index; an email value gives
    // none.
    EXPECT_EQ(authuser_index_of("https://h/x?b=1&authuser=3&authuser=4"), 3u);
    EXPECT_EQ(authuser_index_of("https://h/x?authuser=me%40x.org"), std::nullopt);
    // Surrounding spaces and a leading plus are accepted. Empty input, a bare sign, a minus,
    // 4294967296 and an inner space are refused, while 4294967295 is the largest value accepted.
    EXPECT_EQ(read_u32_decimal(" +7 "), 7u);
    for (const char* bad : { "", "+", "-1", "4294967296", "1 2" })
        EXPECT_EQ(read_u32_decimal(bad), std::nullopt) << bad;
    EXPECT_EQ(read_u32_decimal("4294967295"), 4294967295u);

    // A null tab and an empty source both read as absent, yet an empty tab string is kept as
    // present, so the two fields differ on empty text.
    auto view = read_gemini_view(json::parse(R"({"tab":null,"source":""})").value());
    EXPECT_FALSE(view.tab);
    EXPECT_FALSE(view.source);
    view = read_gemini_view(json::parse(R"({"tab":"","source":"a.pdf"})").value());
    EXPECT_EQ(view.tab, "");
    EXPECT_EQ(view.source, "a.pdf");

    // Tab names must match exactly; case and leading spaces are not forgiven.
    EXPECT_EQ(gnb_pane_tab("chat"), Tab::Chat);
    EXPECT_EQ(gnb_pane_tab("Chat"), std::nullopt);
    EXPECT_EQ(gnb_pane_tab(" chat"), std::nullopt);
    // The path leaves out query and fragment, and a relative string has none.
    EXPECT_EQ(address_path("https://h/notebook/x?q#f"), "/notebook/x");
    EXPECT_EQ(address_path("relative"), std::nullopt);
}

} // namespace
} // namespace tn::gnotebook
