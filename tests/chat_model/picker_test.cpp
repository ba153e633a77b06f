/*
 * Checks the model picker of the "claude" chat: reading, listing and setting the model or an
 * option toggle through chat_model_run, applying saved preferences with apply_model_prefs, and
 * shutting a menu with open_model_menu. Each test works on a fake web view "quick-claude" and a
 * ScriptedBridge that names the page scripts tnmState, tnmMenuOpen and tnmMenu, so a test can
 * script their answers and count their calls. A fake clock installed through ScopedClock records
 * every sleep without waiting, which lets tests check the waits exactly. The mouse events sent to
 * the page are read back as "<type> x,y" strings to check what was clicked and in what order.
 */
#include "src/chat_model/picker.h"

#include "chat_model/fake_clock.h"
#include "chat_model/scripted_bridge.h"
#include "src/chat_model/page_scripts.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace tn::chat_model {
namespace {

using testing::ScriptedBridge;
using namespace std::chrono_literals;

// One model candidate at 100,600 and no toggles. Setting a model clicks this candidate first to
// open the menu, as the first three mouse events of the menu test show.
constexpr const char* kPicker = R"({"ok":true,"candidates":[{"label":"Claude Opus 4.1","score":4,"x":100,"y":600}],
    "toggles":[],"site":"claude"})";

class Picker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view must exist before any run; an ASSERT here stops the test before its body runs.
        ASSERT_TRUE(m_fake.views->create(testing::view_spec("quick-claude", "https://claude.ai/new")));
        m_bridge.name(composer_call_script("tnmState()"), "tnmState");
        m_bridge.name(composer_call_script("tnmMenuOpen()"), "tnmMenuOpen");
        // tnmMenu is called with arguments, so its script text varies and is matched by substring
        // instead of by exact text.
        m_bridge.name_containing(" return tnmMenu(", "tnmMenu");
        // The menu reports closed unless a test says otherwise; only the Escape test sets it open.
        m_bridge.value("tnmMenuOpen", "false");
    }
    // A failed run is recorded as a non-fatal failure and gives a null value, so the test's
    // comparison fails instead of the test crashing.
    json::Value run(std::string action, std::optional<std::string> label = std::nullopt)
    {
        auto answer = chat_model_run(m_folder.path(), "claude", action, std::nullopt, label);
        EXPECT_TRUE(answer) << answer.error().text();
        return answer ? answer.value() : json::Value();
    }
    WebView view() { return *find_webview("quick-claude"); }
    // The mouse events, "<type> x,y".
    std::vector<std::string> mouse()
    {
        std::vector<std::string> out;
        // write_compact prints the coordinates as "100.0", which is why the expected strings carry
        // ".0".
        for (const auto& call : m_bridge.calls("Input.dispatchMouseEvent"))
            out.push_back(call.params.find("type")->as_string() + " " + json::write_compact(*call.params.find("x"))
                + "," + json::write_compact(*call.params.find("y")));
        return out;
    }
    static json::Value parse(const char* text) { return json::parse(text).value(); }

    testing::TempFolder m_folder;
    testing::InstalledFakeViews m_fake;
    ScriptedBridge m_bridge { *m_fake.views };
    std::shared_ptr<testing::FakeClock> m_clock = std::make_shared<testing::FakeClock>();
    // Built from m_clock, so m_clock must be declared above it; the fake clock stays installed for
    // the whole test.
    ScopedClock m_use_clock { m_clock };
};

TEST_F(Picker, TheMenuAnswersWhatThePageShows)
{
    // A chat other than a known one fails before any page script runs.
    auto unknown = chat_model_run(m_folder.path(), "calendar", "read", std::nullopt, std::nullopt);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().text(), "unknown chat");

    // With ok false, read keeps asking for the picker: 8 reads with an 800 ms sleep after each, 8
    // × 800 ms = 6.4 s of virtual time, before it reports that no picker was found.
    m_bridge.value("tnmState", R"({"ok":false,"candidates":[],"toggles":[],"site":"claude"})");
    EXPECT_EQ(run("read"), parse(R"({"ok":false,"current":"","why":"no model picker found on the page"})"));
    EXPECT_EQ(m_bridge.count("tnmState"), 8u);
    EXPECT_EQ(m_clock->slept(), 8 * 800ms);

    // Toggles without candidates: "current" names the toggle with its state ("Think off"), and
    // list puts the toggles in one "Options" group flagged as toggles.
    m_bridge.value("tnmState", R"({"ok":true,"candidates":[],"toggles":[{"label":"Think","on":false,"x":10,"y":20}]})");
    EXPECT_EQ(run("list"), parse(R"({"ok":true,"current":"Think off","groups":[{"title":"Options","toggle":true,
        "options":[{"label":"Think","desc":"","selected":false}]}]})"));
    // An action that is not "read", "list" or "set" answers like read, with only "current".
    EXPECT_EQ(run("anything"), parse(R"({"ok":true,"current":"Think off"})"));
}

// "haiku-3" has to find "Haiku 3", which is only shown after the "More models" entry is clicked.
TEST_F(Picker, SetFindsAModelBehindAMoreModelsEntry)
{
    m_bridge.value("tnmState", kPicker);
    bool sub_open = false;
    // The submenu counts as open only once a press lands at x 50, the "More models" entry.
    m_bridge.method(
        "Input.dispatchMouseEvent", [&](const ScriptedBridge::Call& call) -> std::optional<Result<json::Value>> {
            if (call.params.find("x")->as_number() == 50 && call.params.find("type")->as_string() == "mousePressed")
                sub_open = true;
            return Result<json::Value>(json::Value(json::Object()));
        });
    // Before the submenu opens the menu shows only Opus 4.1 and the "More models" entry;
    // afterwards it shows Haiku 3 at 70,80.
    m_bridge.on("tnmMenu", [&](const ScriptedBridge::Call&) -> std::optional<Result<json::Value>> {
        if (!sub_open)
            return Result<json::Value>(parse(R"({"open":true,"groups":[{"title":"","options":[{"label":"Opus 4.1",
                "x":1,"y":2}]}],"subs":[{"label":"More models","x":50,"y":60}]})"));
        return Result<json::Value>(parse(R"({"open":true,"groups":[{"title":"","options":[{"label":"Haiku 3",
            "x":70,"y":80}]}],"subs":[]})"));
    });
    json::Value set = run("set", "haiku-3");
    // "current" still names Opus because tnmState keeps returning kPicker after the click.
    EXPECT_EQ(set, parse(R"({"ok":true,"current":"Claude Opus 4.1"})"));
    // The candidate is clicked to open the menu, the pointer moves onto "More models" and then
    // clicks it, and Haiku 3 is clicked last.
    EXPECT_EQ(mouse(),
        (std::vector<std::string> { "mouseMoved 100.0,600.0", "mousePressed 100.0,600.0", "mouseReleased 100.0,600.0",
            "mouseMoved 50.0,60.0", "mouseMoved 50.0,60.0", "mousePressed 50.0,60.0", "mouseReleased 50.0,60.0",
            "mouseMoved 70.0,80.0", "mousePressed 70.0,80.0", "mouseReleased 70.0,80.0" }));

    // A label found neither in the menu nor in its submenu gives ok false with the label quoted in
    // "why".
    EXPECT_EQ(run("set", "Zeta"), parse(R"({"ok":false,"why":"no choice called \"Zeta\" on the page"})"));
}

TEST_F(Picker, ASwitchThatIgnoresItsClickIsNotOk)
{
    m_bridge.value("tnmState", R"({"ok":true,"candidates":[],"toggles":[{"label":"Think","on":false,"x":10,"y":20}]})");
    // The fixed state keeps the toggle off after the click, so set reports that the page did not
    // take the choice.
    EXPECT_EQ(run("set", "think"), parse(R"({"ok":false,"why":"the page did not take that choice"})"));

    int reads = 0;
    m_bridge.on("tnmState", [&](const ScriptedBridge::Call&) -> std::optional<Result<json::Value>> {
        bool on = ++reads > 2; // the readiness read and the read before the click see it off
        return Result<json::Value>(
            json::parse(std::string(R"({"ok":true,"candidates":[],"toggles":[{"label":"Think","on":)")
                + (on ? "true" : "false") + R"(,"x":10,"y":20}]})")
                .value());
    });
    // Once a read after the click shows the toggle on, set succeeds and "current" is just the
    // toggle's label.
    EXPECT_EQ(run("set", "Think"), parse(R"({"ok":true,"current":"Think"})"));
}

TEST_F(Picker, QuickAskPreferencesClickOnlyWhatDiffers)
{
    m_bridge.value("tnmState", R"({"ok":true,"candidates":[{"label":"Claude Opus 4.1","score":4,"x":100,"y":600}],
        "toggles":[{"label":"Think","on":false,"x":10,"y":20}]})");
    // Think is off and the preference wants it on, so it gets exactly one click at 10,20 and a 400
    // ms wait, and the menu is never opened.
    EXPECT_TRUE(apply_model_prefs(view(), parse(R"({"toggles":{"Think":true}})")));
    EXPECT_EQ(mouse(),
        (std::vector<std::string> { "mouseMoved 10.0,20.0", "mousePressed 10.0,20.0", "mouseReleased 10.0,20.0" }));
    EXPECT_EQ(m_clock->slept(), 400ms);
    EXPECT_EQ(m_bridge.count("tnmMenu"), 0u);

    for (const char* prefs : { R"({"toggles":{"Think":"yes"}})", R"({"model":"Opus 4.1"})", R"({"model":"   "})",
             R"({"model":"Auto","shown":"claude opus 4.1"})" })
        EXPECT_FALSE(apply_model_prefs(view(), parse(prefs))) << prefs;
    EXPECT_EQ(mouse().size(), 3u);
    EXPECT_EQ(m_bridge.count("tnmMenu"), 0u);
}

TEST_F(Picker, AMenuThatIgnoresEscapeIsClickedShut)
{
    m_bridge.value("tnmMenuOpen", "true");
    // tnmMenuOpen always answers true, so Escape never shuts the menu and the code falls back to
    // clicking.
    open_model_menu(view(), parse(R"({"x":100,"y":600})"));
    auto trail = m_bridge.trail();
    std::vector<std::string> keys;
    for (const auto& call : m_bridge.calls("Input.dispatchKeyEvent"))
        keys.push_back(json::write_compact(call.params));
    // Six key events; the first pair is one Escape press, down then up.
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0], R"({"code":"Escape","key":"Escape","type":"keyDown","windowsVirtualKeyCode":27})");
    EXPECT_EQ(keys[1], R"({"code":"Escape","key":"Escape","type":"keyUp","windowsVirtualKeyCode":27})");
    // The fallback is one click at the point passed in, 100,600.
    EXPECT_EQ(mouse(),
        (std::vector<std::string> {
            "mouseMoved 100.0,600.0", "mousePressed 100.0,600.0", "mouseReleased 100.0,600.0" }));
    // The waits between the Escape attempts and the click add up to 1000 ms, and the menu state is
    // read four times.
    EXPECT_EQ(m_clock->slept(), 1000ms);
    EXPECT_EQ(m_bridge.count("tnmMenuOpen"), 4u);
}

} // namespace
} // namespace tn::chat_model
