/*
 * Tests moodle_handle_message, which takes the text of a page message and the sender's address and
 * returns the acknowledgement number to send back, or none. Each case wraps a body in a
 * {"tessarine":"moodle","ack":N} envelope and checks the returned ack plus the side effects the
 * fixture can observe. Those are the captured sign-in in session(), the saved login and its
 * failure count under paths, events taken from app, calls on the installed fake views, log lines,
 * the fake clock `now`, and the waits recorded in `slept`. The sender decides which handler acts,
 * because the same message from the sign-in host, a Moodle page or the portal gets different
 * treatment.
 */
#include "moodle_fixture.h"
#include "src/moodle/channel.h"
#include "src/moodle/codes.h"
#include "src/moodle/login.h"
#include "src/moodle/pane.h"

namespace tn::moodle {
namespace {

// Sign-in and code messages count only when they come from this https host. The Moodle address
// shows that the same messages are ignored when sent from a course site page.
constexpr auto kSignIn = "https://login.university.example/idp/profile";
constexpr auto kMoodle = "https://moodle.university.example/my/";

using MoodleChannel = MoodleTest;

TEST_F(MoodleChannel, EnvelopeDecidesTheAcknowledgement)
{
    // The filler is sized so that the envelope built with it below is exactly kMaxMessageBytes
    // long, because prefix plus filler plus closing quote and brace repeats the characters of this
    // template. One extra 'a' therefore puts the message one byte over the limit.
    std::string filler(kMaxMessageBytes - std::string(R"({"tessarine":"moodle","ack":7,"x":""})").size(), 'a');
    struct Case {
        std::string text;
        std::optional<uint64_t> ack;
    };
    // Any well-formed envelope is acknowledged, even with an unknown or miscased type or none at
    // all. No ack comes back when ack is fractional or negative, "tessarine" differs in case, the
    // top level is not an object, or the text is not JSON or is empty.
    const Case cases[] = {
        { R"({"tessarine":"moodle","ack":1,"type":"custom-tab"})", 1 },
        { R"({"tessarine":"moodle","ack":2,"type":"nope"})", 2 },
        { R"({"tessarine":"moodle","ack":3})", 3 },
        { R"({"tessarine":"moodle","ack":4,"type":"Login-required"})", 4 },
        { R"({"tessarine":"moodle","ack":3.5,"type":"week"})", std::nullopt },
        { R"({"tessarine":"moodle","ack":-1,"type":"week"})", std::nullopt },
        { R"({"tessarine":"Moodle","ack":5})", std::nullopt },
        { R"(["tessarine","moodle"])", std::nullopt },
        { "not json", std::nullopt },
        { "", std::nullopt },
        { R"({"tessarine":"moodle","ack":7,"x":")" + filler + "\"}", 7 },
        { R"({"tessarine":"moodle","ack":7,"x":")" + filler + "a\"}", std::nullopt },
    };
    // The text is cut to 60 characters so that failures of the filler cases stay readable.
    for (const Case& c : cases)
        EXPECT_EQ(moodle_handle_message(c.text, kSignIn), c.ack) << c.text.substr(0, 60);
}

TEST_F(MoodleChannel, TypedSignInIsCapturedOnlyFromTheSignInHost)
{
    // Every credentials post is acknowledged whatever its sender. The lambda then returns a copy
    // of the captured sign-in, read under captured_mutex, so each check sees what the latest post
    // left behind.
    auto post = [&](const std::string& user, const std::string& pass, const char* sender) {
        std::string text = R"({"tessarine":"moodle","ack":1,"type":"login-credentials","user":)" + js_string(user)
            + R"(,"pass":)" + js_string(pass) + "}";
        EXPECT_EQ(moodle_handle_message(text, sender), 1u);
        std::scoped_lock lock(session().captured_mutex);
        return session().captured_sign_in;
    };
    // Neither a Moodle page nor a plain-http address on the sign-in host captures anything.
    EXPECT_FALSE(post("ana", "pw", kMoodle));
    EXPECT_FALSE(post("ana", "pw", "http://login.university.example/idp"));
    // The user name loses its surrounding spaces and control characters. The later refusals below
    // leave this "ana" capture in place.
    EXPECT_EQ(post("  ana\u0001 ", "pw", kSignIn)->user, "ana");
    // A password of 501 characters is refused, and so are an empty password and a user that is
    // blank once cleaned.
    EXPECT_EQ(post("bob", std::string(501, 'p'), kSignIn)->user, "ana");
    EXPECT_EQ(post("bob", "", kSignIn)->user, "ana");
    EXPECT_EQ(post(" \t\u0002", "pw", kSignIn)->user, "ana");
    // Long user names are clipped to 200 characters, while the password is kept exactly, spaces
    // included.
    EXPECT_EQ(post(std::string(300, 'u'), " pw ", kSignIn)->user, std::string(200, 'u'));
    EXPECT_EQ(post(std::string(300, 'u'), " pw ", kSignIn)->pass, " pw ");
}

TEST_F(MoodleChannel, RejectedSignInsCountAndRefillTwice)
{
    testing::InstalledFakeViews fake;
    const std::string rejected = R"({"tessarine":"moodle","ack":9,"type":"login-rejected"})";
    EXPECT_EQ(moodle_handle_message(rejected, kSignIn), 9u);
    // A rejection with no saved login counts nothing.
    EXPECT_EQ(moodle_login_failures(paths), 0u) << "nothing saved: nothing counted";
    ASSERT_TRUE(write_moodle_login(paths, { "ana", "pw" }));
    ASSERT_TRUE(ensure_moodle_webview(paths.root, "", { 0, 0, 300, 300 }));
    fake.views->set_address(kPaneLabel, kSignIn);
    // This drops the events produced while setting up the pane, so only the rejections are
    // compared.
    app.take();
    // Each of the first two rejections from the sign-in page is counted and answered with a
    // login-auto refill. The one from the Moodle page at the next step is ignored, which leaves
    // the count at 2.
    for (int i = 0; i < 2; ++i)
        moodle_handle_message(rejected, kSignIn);
    moodle_handle_message(rejected, kMoodle);
    EXPECT_EQ(moodle_login_failures(paths), 2u);
    // The third rejection stops the refills and reports the failure count as
    // login-password-rejected instead.
    moodle_handle_message(rejected, kSignIn);
    EXPECT_EQ(app.take(),
        (std::vector<std::string> { "moodle-msg {\"type\":\"login-auto\"}", "moodle-msg {\"type\":\"login-auto\"}",
            "moodle-msg {\"failures\":3,\"type\":\"login-password-rejected\"}" }));
}

TEST_F(MoodleChannel, CodePagesGetTwoAutomaticCodesThenAskTheUser)
{
    testing::InstalledFakeViews fake;
    ASSERT_TRUE(write_totp_secret(paths, "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"));
    ASSERT_TRUE(ensure_moodle_webview(paths.root, "", { 0, 0, 300, 300 }));
    fake.views->set_address(kPaneLabel, kSignIn);
    const std::string mfa = R"({"tessarine":"moodle","ack":1,"type":"login-mfa","active":true,"msg":"Enter code"})";
    // 37037037 × 30 = 1111111110, so 1111111107 lies 3 s before that step begins. The first
    // attempt waits 4 s and lands 1 s into step 37037037, whose code it sends.
    now = 1'111'111'107; // 3 s left in its window
    EXPECT_EQ(moodle_handle_message(mfa, kMoodle), 1u);
    // A code page reported by a Moodle page is acknowledged but starts no automatic code.
    EXPECT_EQ(session().auto_code_count.load(), 0u) << "a Moodle page starts nothing";
    moodle_handle_message(mfa, kSignIn);
    moodle_handle_message(mfa, kSignIn);
    moodle_handle_message(mfa, kSignIn);
    // The second attempt reuses a step that already had a code sent, so it waits a whole 30 s
    // window. The third code page gives up and asks the user, so its event carries autoFailed.
    EXPECT_EQ(slept, (std::vector<int64_t> { 4, 30 }));
    auto events = app.take();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], R"(moodle-msg {"active":true,"autoFailed":true,"type":"login-mfa"})");
    std::string log = log_text();
    EXPECT_NE(log.find(" attempt 1: waiting 4s for a fresh code (reused=false)\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" attempt 1: sent the code for step 37037037\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" attempt 2: waiting 30s for a fresh code (reused=true)\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" automatic codes rejected; asking for a typed one\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" code page shown; page says: Enter code\n"), std::string::npos) << log;

    // The code of window 37037037 (1111111110..1111111139) went into the page.
    auto code = totp::totp_code("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", 37037037ull * 30).value();
    // This scans every script call on the fake views for the fill call carrying the expected code.
    bool sent = false;
    for (const std::string& call : fake.views->calls())
        sent |= call.find("__tessarineFillOtp(\"" + code + "\")") != std::string::npos;
    EXPECT_TRUE(sent);

    // When the code page goes away, only the inactive login-mfa event is forwarded.
    const std::string off = R"({"tessarine":"moodle","ack":2,"type":"login-mfa","active":false})";
    moodle_handle_message(off, kSignIn);
    EXPECT_EQ(app.take(), (std::vector<std::string> { R"(moodle-msg {"active":false,"type":"login-mfa"})" }));
}

TEST_F(MoodleChannel, KeysFromThePortalAreTakenOnlyDuringSetup)
{
    const std::string portal = "https://campus.university.example/portal/co_loc_wbpi.list";
    const std::string secret = R"({"tessarine":"moodle","ack":1,"type":"totp-secret","secret":"JBSWY3DPEHPK3PXP"})";
    // A secret from the portal is refused while setup mode is off.
    moodle_handle_message(secret, portal);
    EXPECT_FALSE(moodle_totp_saved(paths));
    session().totp_setup_mode = true;
    // With setup mode on, a secret is still refused unless it comes from the portal.
    moodle_handle_message(secret, kSignIn);
    EXPECT_FALSE(moodle_totp_saved(paths));
    // An invalid secret from the portal is reported to the front end as totp-error, and a valid
    // one is saved.
    moodle_handle_message(R"({"tessarine":"moodle","ack":1,"type":"totp-secret","secret":"xyz"})", portal);
    EXPECT_NE(app.take().back().find(R"("type":"totp-error")"), std::string::npos);
    moodle_handle_message(secret, portal);
    EXPECT_TRUE(moodle_totp_saved(paths));
}

} // namespace
} // namespace tn::moodle
