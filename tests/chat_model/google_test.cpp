/*
 * Tests the Google account link: checking and normalising email addresses, reading the google.json
 * record leniently, and the sign-in page's show, capture, hide and forget. The fixture points
 * APPDATA at a temporary folder, takes the app paths from it and installs fake child webviews, so
 * both the file and the "google-page" view are observed directly. google_show marks a sign-in
 * pending and opens the page; google_capture reads the address the page shows and links it;
 * google_forget and google_hide close the page.
 */
#include "src/chat_model/google.h"

#include "src/atomic/atomic_write.h"
#include "support/fake_child_webviews.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tn::chat_model {
namespace {

using testing::FakeChildWebViews;

TEST(GoogleEmail, OnlyPlausibleAddressesAreLinked)
{
    std::string long_name(190, 'a');
    struct Case {
        std::string text;
        const char* normalised; // null: not valid
    };
    // Addresses are trimmed and lowercased; more than one '@' is accepted as it stands; 190 + 12 =
    // 202 bytes is rejected while 187 + 12 = 199 is accepted.
    const Case cases[] = {
        { "  A@B.CO ", "a@b.co" },
        { "x+y_z-1.q@mail.example.org", "x+y_z-1.q@mail.example.org" },
        { "a@b@c.de", "a@b@c.de" },
        { long_name + "@example.com", nullptr }, // 202 bytes
        { std::string(187, 'a') + "@example.com", "" },
        { "@b.co", nullptr },
        { "a b@c.de", nullptr },
        { "a@bco", nullptr },
        { "a@.b.co", nullptr },
        { "a@b.co.", nullptr },
        { "ä@b.co", nullptr },
        { "a@", nullptr },
    };
    for (const Case& c : cases) {
        auto email = normalize_google_email(c.text);
        if (!c.normalised) {
            EXPECT_FALSE(email) << c.text;
            continue;
        }
        ASSERT_TRUE(email) << c.text;
        // An empty expected string means only validity is checked, not the text.
        if (*c.normalised)
            EXPECT_EQ(*email, c.normalised);
    }
}

class Google : public ::testing::Test {
protected:
    // Members are initialised in declaration order before this body runs, so app_paths already
    // sees the temporary APPDATA.
    Google() { m_paths = state::app_paths(); }
    void write(const std::string& text)
    {
        std::filesystem::create_directories(m_paths.root);
        std::ofstream(m_paths.root / "google.json", std::ios::binary) << text;
    }
    std::string file() { return atomic::read_file_bytes(m_paths.root / "google.json").value(); }
    std::string status() { return app::write_answer(google_status(m_paths)); }

    testing::TempFolder m_folder;
    testing::ScopedEnv m_appdata { "APPDATA", m_folder.path().string() };
    state::AppState m_paths;
    testing::InstalledFakeViews m_fake;
};

TEST_F(Google, StatusReadsTheFileLeniently)
{
    // With no file everything reads as unlinked, not pending, empty.
    EXPECT_EQ(status(), R"({"linked":false,"pending":false,"email":""})");
    write(R"({"email":"  A@B.CO ","pending":true})");
    // A valid email makes the record linked and clears pending even though the file says pending.
    EXPECT_EQ(status(), R"({"linked":true,"pending":false,"email":"a@b.co"})");
    write(R"({"pending":true,"other":1})");
    EXPECT_EQ(status(), R"({"linked":false,"pending":true,"email":""})");
    // A two-element array is read too, its first element giving the email.
    write(R"(["x@y.zz",false])");
    EXPECT_EQ(status(), R"({"linked":true,"pending":false,"email":"x@y.zz"})");
    // A duplicated key makes the whole file read as empty, as does text that is not JSON.
    write(R"({"email":"a@b.co","email":"c@d.ee"})");
    EXPECT_EQ(status(), R"({"linked":false,"pending":false,"email":""})");
    write("not json");
    EXPECT_EQ(status(), R"({"linked":false,"pending":false,"email":""})");
}

TEST_F(Google, ForgetRemovesTheFileAndClosesThePage)
{
    write(R"({"email":"a@b.co","pending":false})");
    ASSERT_TRUE(m_fake.views->create(testing::view_spec("google-page", "https://accounts.google.com/")));
    EXPECT_EQ(google_forget(m_paths), "Removed from this computer.");
    EXPECT_FALSE(std::filesystem::exists(m_paths.root / "google.json"));
    EXPECT_FALSE(m_fake.views->exists("google-page"));
    // Forgetting again with nothing left still reports the same text.
    EXPECT_EQ(google_forget(m_paths), "Removed from this computer.");
}

TEST_F(Google, ShowMarksASignInPendingAndOpensTheSignInPageOnce)
{
    platform::ViewRect rect { 30, 40, 50, 700 };
    ASSERT_TRUE(google_show(m_paths, rect));
    // Showing writes a pending record with an empty email, indented by two spaces.
    EXPECT_EQ(file(), "{\n  \"email\": \"\",\n  \"pending\": true\n}");
    auto view = m_fake.views->view("google-page");
    EXPECT_EQ(view.spec.address,
        "https://accounts.google.com/ServiceLogin?continue=https%3A%2F%2Fmyaccount.google.com%2Fpersonal-info");
    EXPECT_EQ(view.spec.profile_folder, m_paths.root / "browser" / "google");
    EXPECT_EQ(view.rect.x, 30);
    // The width of 50 is raised to 200 while the height of 700 is kept.
    EXPECT_EQ(view.rect.w, 200);
    EXPECT_EQ(view.rect.h, 700);
    // Pop-ups opened by the sign-in page are allowed.
    EXPECT_TRUE(view.spec.on_new_window("https://accounts.google.com/popup"));

    ASSERT_TRUE(m_fake.views->hide("google-page"));
    // A second show reuses the hidden page: it is shown again and moved, and create runs once in
    // all.
    ASSERT_TRUE(google_show(m_paths, { 1, 2, 300, 300 }));
    EXPECT_TRUE(m_fake.views->view("google-page").visible);
    EXPECT_EQ(m_fake.views->view("google-page").rect.x, 1);
    auto creates = m_fake.views->calls();
    EXPECT_EQ(std::count(creates.begin(), creates.end(), "create google-page"), 1);

    google_hide();
    EXPECT_FALSE(m_fake.views->exists("google-page"));
}

TEST_F(Google, CaptureLinksTheAddressThePageShows)
{
    // Capturing with no page open fails with a text asking to sign in again.
    auto closed = google_capture(m_paths);
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().text(), "The Google window is closed. Sign in with Google again.");

    ASSERT_TRUE(google_show(m_paths, { 0, 0, 400, 400 }));
    std::string shown;
    m_fake.views->set_page([&](const FakeChildWebViews::Call& call) -> std::optional<Result<json::Value>> {
        EXPECT_EQ(call.params.find("returnByValue")->as_bool(), true);
        if (shown == "throw")
            return Result<json::Value>(json::parse(R"({"result":{},"exceptionDetails":{}})").value());
        return Result<json::Value>(testing::evaluated(json::Value(shown)));
    });
    // Both an empty text and an exception mean no one is signed in yet; the page is sent to the
    // personal-info address for another try.
    for (const char* nothing : { "", "throw" }) {
        shown = nothing;
        auto none = google_capture(m_paths);
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error().text(), "Sign in on the Google page, then click Use this Google account again.");
        EXPECT_EQ(m_fake.views->view("google-page").address, "https://myaccount.google.com/personal-info");
    }
    shown = "not an address";
    EXPECT_EQ(google_capture(m_paths).error().text(), "That page did not show a Google email address.");
    // A failed capture leaves the pending record untouched.
    EXPECT_EQ(status(), R"({"linked":false,"pending":true,"email":""})");

    shown = " Someone@Example.COM ";
    auto linked = google_capture(m_paths);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked.value(), "someone@example.com");
    EXPECT_EQ(status(), R"({"linked":true,"pending":false,"email":"someone@example.com"})");
    // A successful capture closes the page.
    EXPECT_FALSE(m_fake.views->exists("google-page"));

    // Linked: a later sign-in leaves the file alone.
    ASSERT_TRUE(google_show(m_paths, { 0, 0, 400, 400 }));
    // Once linked, a new sign-in leaves the record as it is.
    EXPECT_EQ(status(), R"({"linked":true,"pending":false,"email":"someone@example.com"})");
}

} // namespace
} // namespace tn::chat_model
