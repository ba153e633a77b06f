/*
 * Tests how settings and per-notebook view state are saved. The `ViewState` fixture sets settings
 * and UI state paths under a temp root. `with_cameras` builds an entry holding a given number of
 * cameras. The tests check that the home tile size is clamped on save and on reload, how
 * `remember_camera` refuses unusable input and evicts past its bound, and that `set_notebook_view`
 * creates entries from the default entry and leaves a damaged file alone when storing nothing.
 */
#include "src/state/state_files.h"
#include "src/state/view_state.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace tn::state {
namespace {

namespace fs = std::filesystem;

class ViewState : public ::testing::Test {
protected:
    void SetUp() override
    {
        paths.root = folder / "app";
        paths.settings = paths.root / "settings.json";
        paths.ui_state = paths.root / "ui-state.json";
        fs::create_directories(paths.root);
    }

    testing::TempFolder folder;
    AppState paths;
};

TEST_F(ViewState, SavingKeepsTheHomeTileSizeInRange)
{
    struct Case {
        uint32_t given, stored;
    };
    // Sizes are clamped into 112 to 240. For example, 50 becomes 112 and 1000 becomes 240, while
    // in-range values are kept.
    for (Case c : { Case { 0, 112 }, { 50, 112 }, { 111, 112 }, { 112, 112 }, { 200, 200 }, { 240, 240 }, { 241, 240 },
             { 1000, 240 } }) {
        app::Settings settings;
        settings.home_tile_size = c.given;
        auto saved = save_settings(paths, settings);
        ASSERT_TRUE(saved) << saved.error().text();
        EXPECT_EQ(saved->home_tile_size, c.stored) << c.given;
        // Reloading gives the clamped size, so the clamped value is what was written.
        EXPECT_EQ(load_settings(paths).home_tile_size, c.stored) << c.given;
    }
}

app::NotebookUiState with_cameras(size_t count)
{
    app::NotebookUiState entry;
    for (size_t i = 0; i < count; ++i)
        entry.cams["n" + std::to_string(100 + i)] = { double(i), 0, 1 };
    return entry;
}

TEST(NotebookCameras, StoredBoundedAndNeverTheOneJustStored)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        size_t before; // cameras "n100", "n101", ...
        std::string note;
        app::Camera camera;
        bool stored;
        size_t after;
        std::string gone; // a key that must be gone afterwards, if any
    };
    // Cameras are bounded at 300 per entry. Keys compare as strings, so "a" sorts before "n100"
    // and "z" after every n-key.
    for (const Case& c : std::initializer_list<Case> {
             { "an empty note stores nothing", 3, "", { 1, 2, 1 }, false, 3, "" },
             { "a camera that is not finite stores nothing", 3, "a", { nan, 2, 1 }, false, 3, "" },
             { "an infinite zoom stores nothing", 3, "a", { 1, 2, inf }, false, 3, "" },
             { "below the bound nothing goes", 3, "z", { 1, 2, 1 }, true, 4, "" },
             { "a new key past the bound drops the smallest", 300, "z", { 1, 2, 1 }, true, 300, "n100" },
             { "a new smallest key stays, the next one goes", 300, "a", { 1, 2, 1 }, true, 300, "n100" },
             { "a known key at the bound evicts nothing", 300, "n150", { 5, 6, 2 }, true, 300, "" },
         }) {
        app::NotebookUiState entry = with_cameras(c.before);
        const app::NotebookUiState before = entry;
        EXPECT_EQ(remember_camera(entry, c.note, c.camera), c.stored) << c.what;
        EXPECT_EQ(entry.cams.size(), c.after) << c.what;
        if (!c.stored) {
            // A refused store leaves the whole entry unchanged, last note included.
            EXPECT_EQ(entry, before) << c.what;
            continue;
        }
        EXPECT_EQ(entry.last_note, c.note) << c.what;
        ASSERT_TRUE(entry.cams.contains(c.note)) << c.what;
        EXPECT_EQ(entry.cams.at(c.note), c.camera) << c.what;
        if (!c.gone.empty()) {
            EXPECT_FALSE(entry.cams.contains(c.gone)) << c.what;
        }
        // Only the smallest other key ever goes.
        EXPECT_TRUE(entry.cams.contains("n101")) << c.what;
    }
}

TEST_F(ViewState, ANotebookViewIsStoredInItsEntryAndNothingIsTouchedForAnEmptyNote)
{
    ASSERT_TRUE(set_notebook_view(paths, "/nb", "/nb/a.note", { 10, 20, 1.5 }));
    app::UiState ui = load_ui_state(paths);
    ASSERT_TRUE(ui.notebooks.contains("/nb"));
    const app::NotebookUiState& entry = ui.notebooks.at("/nb");
    EXPECT_EQ(entry.last_note, "/nb/a.note");
    EXPECT_EQ(entry.cams.at("/nb/a.note"), (app::Camera { 10, 20, 1.5 }));
    // A new entry starts from the default entry, not from the read defaults.
    EXPECT_EQ(entry.sort, app::default_notebook_entry().sort);

    // A damaged file stays where it is when the call stores nothing.
    std::ofstream(paths.ui_state, std::ios::trunc) << "{ damaged";
    ASSERT_TRUE(set_notebook_view(paths, "/nb", "", { 1, 2, 3 }));
    // Nothing was stored, so the damaged file is not moved aside.
    EXPECT_TRUE(fs::exists(paths.ui_state));
}

} // namespace
} // namespace tn::state
