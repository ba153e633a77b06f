/*
 * Tests how the Moodle secrets are stored and when they reach the pane's web view: the protected
 * TOTP secret file and its key, the sign-in files, and which addresses get scripts that carry a
 * password, a code or the setup key finder. Every test runs on the MoodleTest fixture, so files
 * land in its temporary folder and events land in the recording app. The checks use exact error
 * texts, permission bits and file bytes. They show that a failed save leaves the earlier file
 * exactly as it was, and that scripts run only on the expected https hosts.
 */
#include "moodle_fixture.h"
#include "src/moodle/codes.h"
#include "src/moodle/dpapi_store.h"
#include "src/moodle/login.h"
#include "src/moodle/page_script_texts.h"
#include "src/moodle/pane.h"

#include <fstream>
#include <sys/stat.h>

namespace tn::moodle {
namespace {

std::string bytes_of(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Masks to the permission bits, so a regular file and a folder both compare as plain 0600 or 0700.
// If stat fails, the zeroed struct makes this return 0.
unsigned mode_of(const std::filesystem::path& file)
{
    struct stat info { };
    ::stat(file.c_str(), &info);
    return info.st_mode & 0777;
}

using MoodleStore = MoodleTest;

TEST_F(MoodleStore, ProtectedFilesOpenOnlyWithTheirKey)
{
    // The secret is given in lowercase with spaces, a dash and padding; the read-back below shows
    // it stored as "JBFHX9CSUMMI2IFV".
    ASSERT_TRUE(moodle_save_totp("jbsw y3dp-ehpk 3pxp=="));
    std::filesystem::path file = paths.root / "moodle_totp.dpapi";
    std::filesystem::path key = folder / "xdg" / "tessarine" / "protect.key";
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_EQ(mode_of(key), 0600u);
    EXPECT_EQ(mode_of(key.parent_path()), 0700u);
    // The key is 32 bytes. The saved file must not contain the secret in plain text, and no ".tmp"
    // file may be left after the write.
    EXPECT_EQ(std::filesystem::file_size(key), 32u);
    EXPECT_EQ(bytes_of(file).find("JBSWY3DP"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(paths.root / "moodle_totp.dpapi.tmp"));
    // A successful save sends exactly one totp-found message to the app.
    EXPECT_EQ(app.take(), (std::vector<std::string> { "moodle-msg {\"type\":\"totp-found\"}" }));
    EXPECT_EQ(read_totp_secret(paths).value(), "JBFHX9CSUMMI2IFV");

    // One changed byte, or another key folder: the box does not open.
    std::string saved = bytes_of(file);
    std::string flipped = saved;
    // Flips the low bit of byte 30. Both tampering and a wrong key folder give the same error
    // text, so the two cases cannot be told apart by the message.
    flipped[30] ^= 1;
    std::ofstream(file, std::ios::binary) << flipped;
    EXPECT_EQ(moodle_totp_code(paths).error().text(), "Bad message (0x0000004A)");
    std::ofstream(file, std::ios::binary) << saved;
    setenv("XDG_DATA_HOME", (folder / "other").c_str(), 1);
    EXPECT_EQ(moodle_totp_code(paths).error().text(), "Bad message (0x0000004A)");
    // Reading with a key folder that has no key must fail without creating a key there.
    EXPECT_FALSE(std::filesystem::exists(folder / "other" / "tessarine" / "protect.key")) << "made when reading";
}

TEST_F(MoodleStore, AFailedWriteLeavesTheFileAsItWas)
{
    ASSERT_TRUE(moodle_save_totp("JBFHX9CSUMMI2IFV"));
    std::filesystem::path file = paths.root / "moodle_totp.dpapi";
    std::string before = bytes_of(file);

    // A folder sitting on the temporary path makes the write fail with the "Is a directory" error,
    // and the saved file keeps its earlier bytes.
    std::filesystem::create_directory(paths.root / "moodle_totp.dpapi.tmp");
    auto blocked = moodle_save_totp("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().text(), "Is a directory (0x00000015)");
    EXPECT_EQ(bytes_of(file), before);
    std::filesystem::remove(paths.root / "moodle_totp.dpapi.tmp");

    std::filesystem::path key = folder / "xdg" / "tessarine" / "protect.key";
    ::chmod(key.c_str(), 0644);
    // Once the key file can be read by group and others, saving is refused with "Permission
    // denied", and the file is again left as it was.
    auto loose = moodle_save_totp("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
    EXPECT_EQ(loose ? "" : loose.error().text(), "Permission denied (0x0000000D)");
    EXPECT_EQ(bytes_of(file), before);
    ::chmod(key.c_str(), 0600);
    // A key cut down to 5 bytes also makes the save fail without touching the file.
    std::ofstream(key, std::ios::binary) << "short";
    EXPECT_FALSE(moodle_save_totp("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"));
    EXPECT_EQ(bytes_of(file), before);
}

TEST_F(MoodleStore, SignInFilesFollowTheirRules)
{
    EXPECT_EQ(
        moodle_save_login(paths).error().text(), "No sign-in was captured yet. Sign in once, then try Save again.");
    EXPECT_EQ(moodle_update_password(paths, "   ").error().text(), "Password cannot be empty.");
    EXPECT_EQ(moodle_update_password(paths, "x").error().text(), "No saved Moodle sign-in was found.");

    // Saving consumes the captured sign-in, so a second save with no new capture fails.
    session().captured_sign_in = MoodleLogin { "ana", "pw" };
    ASSERT_TRUE(moodle_save_login(paths));
    EXPECT_FALSE(moodle_save_login(paths)) << "a capture is used once";
    EXPECT_TRUE(moodle_login_saved_file(paths));
    // The new password is trimmed of surrounding spaces before it is stored.
    ASSERT_TRUE(moodle_update_password(paths, "  new pw  "));
    EXPECT_EQ(read_moodle_login(paths).value()->pass, "new pw");

    struct Case {
        const char* text;
        uint32_t count;
    };
    // The failure counter accepts a leading plus and surrounding whitespace. Negative, non-numeric
    // and empty text all read as 0. So does 4294967296, which is one past the largest uint32_t.
    for (Case c : { Case { "+2", 2 }, Case { " 3\n", 3 }, Case { "-1", 0 }, Case { "x", 0 }, Case { "", 0 },
             Case { "4294967296", 0 } }) {
        std::ofstream(paths.root / "moodle_login.failures") << c.text;
        EXPECT_EQ(moodle_login_failures(paths), c.count) << c.text;
    }
    ASSERT_TRUE(moodle_decline_login(paths));
    EXPECT_EQ(bytes_of(paths.root / "moodle_login.declined"), "1");
    // Clearing removes all three sign-in files. The second clear, with nothing left to remove,
    // still succeeds.
    ASSERT_TRUE(moodle_clear_login(paths));
    for (const char* name : { "moodle_login.dpapi", "moodle_login.declined", "moodle_login.failures" })
        EXPECT_FALSE(std::filesystem::exists(paths.root / name)) << name;
    EXPECT_TRUE(moodle_clear_login(paths));
}

TEST_F(MoodleStore, SecretsReachOnlyTheSignInHost)
{
    testing::InstalledFakeViews fake;
    session().captured_sign_in = MoodleLogin { "ana", "s3cret" };
    ASSERT_TRUE(moodle_save_login(paths));
    // The pane's web view has to exist before any script can be run in it.
    ASSERT_TRUE(ensure_moodle_webview(paths.root, "", { 0, 0, 300, 300 }));
    const std::string secret_script = "s3cret";
    struct Case {
        const char* committed;
        bool filled;
    };
    // Only https on the sign-in host gets the password script and one app event. Plain http,
    // another identity host and the Moodle host get neither, yet the update itself still succeeds.
    for (Case c : { Case { "https://login.university.example/idp/x", true },
             Case { "http://login.university.example/idp/x", false },
             Case { "https://idp.federation.example/idp/x", false },
             Case { "https://www.university.example/login", false } }) {
        fake.views->set_address(kPaneLabel, c.committed);
        fake.views->forget_calls();
        // Empties the recorded events so that each case counts only its own.
        app.take();
        ASSERT_TRUE(moodle_update_password(paths, "s3cret"));
        bool evaluated = false;
        for (const std::string& call : fake.views->calls())
            evaluated |= call.find(secret_script) != std::string::npos;
        EXPECT_EQ(evaluated, c.filled) << c.committed;
        EXPECT_EQ(app.take().size(), c.filled ? 1u : 0u) << c.committed;
    }
    fake.views->set_address(kPaneLabel, "https://login.university.example/idp/x");
    fake.views->forget_calls();
    // The code is trimmed to six digits, then passed to the page's fill function only if that
    // function exists.
    ASSERT_TRUE(moodle_submit_otp(" 123456 "));
    EXPECT_EQ(fake.views->calls().back(),
        "evaluate window.__tessarineFillOtp && window.__tessarineFillOtp(\"123456\"); moodle");
    // Five digits, nine digits and a letter among the digits are all refused with the same
    // message.
    for (const char* bad : { "12345", "123456789", "12a456" })
        EXPECT_EQ(moodle_submit_otp(bad).error().text(), "Enter the 6-digit code from your authenticator app.");
}

} // namespace
} // namespace tn::moodle

namespace tn::moodle {
namespace {

using MoodleTotpSetupScript = MoodleTest;

// The key finder (with its QR-code reader) runs only where setup keys may
// come from: the campus portal over https, while setup is on.
TEST_F(MoodleTotpSetupScript, RunsOnlyOnThePortalInSetupMode)
{
    testing::InstalledFakeViews fake;
    ASSERT_TRUE(ensure_moodle_webview(paths.root, "", { 0, 0, 300, 300 }));
    const std::string marker = "window.__tessarineTotpConfirm";
    // The setup script text must include the jsQR reader, or no QR code could be decoded.
    ASSERT_NE(std::string(totp_setup_text()).find("jsQR"), std::string::npos);
    struct Case {
        const char* address;
        bool setup;
        bool runs;
    };
    // Only the first case runs the key finder: the campus portal over https with setup on. Setup
    // off, plain http and the Moodle host each keep it out.
    for (Case c : { Case { "https://campus.university.example/portal/co_loc_wbpi.list", true, true },
             Case { "https://campus.university.example/portal/co_loc_wbpi.list", false, false },
             Case { "http://campus.university.example/portal/co_loc_wbpi.list", true, false },
             Case { "https://moodle.university.example/my/", true, false } }) {
        session().totp_setup_mode = c.setup;
        fake.views->forget_calls();
        // Calls the login hook directly with each address, as though the pane had just gone there.
        moodle_login_hook(c.address);
        bool ran = false;
        for (const std::string& call : fake.views->calls())
            ran |= call.find(marker) != std::string::npos;
        EXPECT_EQ(ran, c.runs) << c.address << " setup " << c.setup;
    }
}

} // namespace
} // namespace tn::moodle
