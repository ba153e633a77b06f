/*
 * Drives the settings and notebook-UI commands through the real dispatcher, with a fake desktop.
 * `RecordingApp` records tray toggles and emitted events. The `StateCommands` fixture points the
 * application paths into a temp folder, and `call` runs one request and hands back the answer
 * given during dispatch. The tests check that the tray changes only after a settings write
 * succeeds, that an empty note key writes nothing, and that notebook UI falls back to a notebook's
 * own data file.
 */
#include "records/json/reader.h"
#include "src/commands/dispatcher.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tn::commands {
namespace {

namespace fs = std::filesystem;

// Records what the commands ask of the desktop.
class RecordingApp final : public platform::AppHandle {
public:
    void emit(std::string_view event, const json::Value&, platform::EventTarget) override
    {
        events.push_back(std::string(event));
    }
    void show_main_window() override { }
    // Records each request in order, so a test can check both the count and the sequence of tray
    // changes.
    void set_tray_visible(bool visible) override { tray.push_back(visible); }
    void request_exit(int) override { }
    std::string version() const override { return "1.3.28"; }

    std::vector<bool> tray;
    std::vector<std::string> events;
};

class StateCommands : public ::testing::Test {
protected:
    StateCommands()
    {
        // The variable is only set while app_paths() runs in this constructor body; the computed
        // paths keep pointing into the temp folder after it is restored.
        testing::ScopedEnv appdata("APPDATA", (folder / "ad").string());
        services.app_state = state::app_paths();
        services.app = &app;
    }

    Answer call(const std::string& name, const std::string& body)
    {
        std::optional<Answer> answer;
        // The answer is read as soon as handle returns, so only an answer given during handle is
        // seen; otherwise call returns a "no answer" error.
        auto responder = std::make_shared<Responder>([&](const Answer& a) { answer = a; });
        dispatcher.handle(Request { name, json::parse(body).release_value(), Sender::app_page(), responder });
        return answer.value_or(Answer::error("no answer"));
    }

    std::string settings_body(bool tray)
    {
        Answer defaults = call("get_settings", "{}");
        std::string text = defaults.json;
        // Expects the default JSON to have a comma after the tray value. For ...,"tray":true,...
        // the text from "tray": up to that comma is swapped for the wanted value.
        size_t at = text.find("\"tray\":");
        size_t end = text.find(',', at);
        text.replace(at, end - at, tray ? "\"tray\":true" : "\"tray\":false");
        // Wraps the edited defaults under a settings key to form the save_settings request body.
        return "{\"settings\":" + text + "}";
    }

    testing::TempFolder folder;
    RecordingApp app;
    Services services;
    runtime::Runtime runtime;
    Dispatcher dispatcher { Registry::with_all_commands().release_value(), services, runtime };
};

TEST_F(StateCommands, SavingSettingsSetsTheTrayAfterTheWrite)
{
    ASSERT_TRUE(call("save_settings", settings_body(true)).ok);
    ASSERT_TRUE(call("save_settings", settings_body(false)).ok);
    // One tray change per successful save, in the same order as the saves.
    EXPECT_EQ(app.tray, (std::vector<bool> { true, false }));
    std::ifstream in(services.app_state.settings);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // The file on disk is written with a space after each colon, unlike the compact response JSON.
    EXPECT_NE(text.find("\"tray\": false"), std::string::npos);
}

TEST_F(StateCommands, AFailedSettingsWriteLeavesTheTrayAlone)
{
    std::string body = settings_body(true);
    // A directory at the settings path makes the write fail.
    fs::create_directories(services.app_state.settings);
    Answer answer = call("save_settings", body);
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.json.find("settings.json"), std::string::npos) << answer.json;
    // The tray must not change when the write failed.
    EXPECT_TRUE(app.tray.empty());
    EXPECT_TRUE(fs::is_directory(services.app_state.settings));
}

TEST_F(StateCommands, AnEmptyNoteKeyChangesNothing)
{
    Answer answer = call("set_notebook_view", R"({"path":"/nb","note":"","cam":[1,2,3]})");
    EXPECT_EQ(answer.json, "null");
    // The UI state file must not even be created.
    EXPECT_FALSE(fs::exists(services.app_state.ui_state)) << "not even rewritten";
}

TEST_F(StateCommands, NotebookUiFallsBackToTheNotebookDataSort)
{
    fs::create_directories(folder / "nb");
    std::ofstream(folder / "nb" / ".notebook_data") << R"({"format":"tessarine-notebook","version":1,"sort":"date"})";
    Answer never_seen = call("get_notebook_ui", R"({"path":"/not/a/notebook"})");
    // An unknown path gets the defaults: an empty sort, zero width and not collapsed.
    EXPECT_EQ(never_seen.json, R"({"sort":"","sidebar_width":0,"sidebar_collapsed":false})");
    Answer with_data = call("get_notebook_ui", "{\"path\":\"" + (folder / "nb").string() + "\"}");
    // The sort comes from the notebook's own data file when the UI state has none for it.
    EXPECT_EQ(with_data.json, R"({"sort":"date","sidebar_width":0,"sidebar_collapsed":false})");
}

} // namespace
} // namespace tn::commands
