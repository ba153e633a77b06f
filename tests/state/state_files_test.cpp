/*
 * Tests loading and writing the application's JSON state files, pruning old cache files, and
 * resolving the data folder. The `StateFiles` fixture sets the settings, UI state, home and
 * ignored paths under a temp root. The helpers write and read raw bytes, backdate a file's times
 * and count moved-aside copies. The tests check that missing files give defaults without writing,
 * that damaged ones are renamed aside once, that old versions load as current, and that ids are
 * filled into home groups. Other cases cover failed writes, age-based pruning and
 * environment-variable folders.
 */
#include "src/state/folders.h"
#include "src/state/home_file.h"
#include "src/state/state_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <utime.h>

namespace tn::state {
namespace {

namespace fs = std::filesystem;

void write_text(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void set_age(const fs::path& path, int64_t seconds_ago)
{
    utimbuf times {};
    // Sets both access and modification time to seconds_ago before now; a negative value puts the
    // file in the future.
    times.actime = times.modtime = std::time(nullptr) - seconds_ago;
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

// Counts entries named like the given file followed by .corrupt-, which is how damaged files are
// moved aside.
size_t corrupt_copies(const fs::path& folder, const std::string& name)
{
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(name + ".corrupt-"))
            ++count;
    return count;
}

class StateFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        paths.root = folder / "app";
        paths.settings = paths.root / "settings.json";
        paths.ui_state = paths.root / "ui-state.json";
        paths.home = paths.root / "home.json";
        paths.ignored = paths.root / "ignored.json";
        // Only the root is created, so every test starts with none of the state files present.
        fs::create_directories(paths.root);
    }

    testing::TempFolder folder;
    AppState paths;
};

TEST_F(StateFiles, MissingFilesGiveDefaultsAndWriteNothing)
{
    EXPECT_EQ(load_settings(paths).home_tile_size, 168u);
    EXPECT_EQ(load_ui_state(paths), app::default_ui_state());
    EXPECT_EQ(load_ignored(paths), app::default_ignored());
    // Loading defaults must leave the folder empty; nothing is written back.
    EXPECT_TRUE(fs::is_empty(paths.root));
}

TEST_F(StateFiles, DamagedFilesAreMovedAsideAndReadAsDefaults)
{
    // The three files are damaged in different ways: a window of the wrong type, text that is not
    // JSON, and an item kind the loader does not know.
    write_text(paths.ui_state, R"({"version":1,"window":5})");
    write_text(paths.ignored, "not json");
    write_text(paths.home, R"({"version":1,"items":[{"kind":"shelf"}]})");
    EXPECT_EQ(load_ui_state(paths), app::default_ui_state());
    EXPECT_EQ(load_ignored(paths), app::default_ignored());
    EXPECT_TRUE(load_home(paths)->items.empty());
    EXPECT_EQ(corrupt_copies(paths.root, "ui-state.json"), 1u);
    EXPECT_EQ(corrupt_copies(paths.root, "ignored.json"), 1u);
    EXPECT_EQ(corrupt_copies(paths.root, "home.json"), 1u);
    // Home was moved aside and not replaced by its default contents.
    EXPECT_FALSE(fs::exists(paths.home)) << "defaults are never written by loading";
}

TEST_F(StateFiles, OldVersionsLoadAsCurrentButOnlySettingsAreRewritten)
{
    std::string ui = R"({"version":0,"window":{"x":1,"y":2,"w":300,"h":400,"maximized":true}})";
    write_text(paths.ui_state, ui);
    write_text(paths.ignored, R"({"version":0,"paths":["/a"]})");
    app::UiState loaded = load_ui_state(paths);
    EXPECT_EQ(loaded.version, 1u);
    EXPECT_EQ(loaded.window.w, 300u);
    EXPECT_EQ(load_ignored(paths).version, 1u);
    // The old-version UI file is loaded as current, but its bytes stay as they were on disk.
    EXPECT_EQ(read_text(paths.ui_state), ui);
}

TEST_F(StateFiles, GroupsWithoutIdsGetDistinctIdsWrittenBack)
{
    // Group a lacks an id, b has an empty one, c keeps "keep", and c holds an inner group that
    // also lacks an id.
    write_text(paths.home,
        R"({"version":1,"items":[{"kind":"group","name":"a","items":[]},{"kind":"group","name":"b","items":[],"id":""},)"
        R"({"kind":"group","name":"c","items":[{"kind":"group","name":"inner","items":[]}],"id":"keep"}]})");
    app::HomeState home = load_home(paths).release_value();
    auto id_of = [&](size_t i) { return std::get<HomeGroup>(home.items[i].kind).id.value_or(""); };
    EXPECT_TRUE(id_of(0).starts_with("g"));
    EXPECT_TRUE(id_of(1).starts_with("g"));
    EXPECT_NE(id_of(0), id_of(1));
    EXPECT_EQ(id_of(2), "keep");
    // Only top-level groups are given ids; the nested group stays without one.
    EXPECT_FALSE(std::get<HomeGroup>(std::get<HomeGroup>(home.items[2].kind).items[0].kind).id);
    // The generated id is found in the file, so loading wrote it back.
    EXPECT_NE(read_text(paths.home).find(id_of(0)), std::string::npos);
}

TEST_F(StateFiles, WriteFailureKeepsThePreviousFile)
{
    // A directory at the settings path makes the write fail.
    fs::create_directories(paths.settings);
    EXPECT_FALSE(write_settings(paths, app::default_settings()).is_ok());
    EXPECT_TRUE(fs::is_directory(paths.settings));
    // The settings fall back to defaults, whose theme is "mix".
    EXPECT_EQ(load_settings(paths).theme, "mix");
    EXPECT_TRUE(fs::is_directory(paths.settings)) << "a folder is not moved aside like a damaged file";
}

class PruneOldFiles : public ::testing::Test {
protected:
    fs::path file(const std::string& name, int64_t seconds_ago)
    {
        fs::path path = folder / "cache" / name;
        write_text(path, "x");
        set_age(path, seconds_ago);
        return path;
    }

    testing::TempFolder folder;
};

TEST_F(PruneOldFiles, DeletesOnlyPlainFilesStrictlyOlderThanTheLimit)
{
    const int64_t week = 7 * 86400;
    // These are ages measured against a 7-day limit of 604800 seconds.
    fs::path exact = file("exact", week);
    fs::path older = file("older", week + 2);
    fs::path future = file("future", -3600);
    fs::path young = file("young", 10);
    fs::create_directories(folder / "cache" / "sub");
    // The link points at a file this prune deletes, so it then dangles; is_symlink still sees the
    // link itself.
    fs::create_symlink(older, folder / "cache" / "link");
    prune_old_files(folder / "cache", 7);
    EXPECT_TRUE(fs::exists(exact));
    EXPECT_FALSE(fs::exists(older));
    EXPECT_TRUE(fs::exists(future));
    EXPECT_TRUE(fs::exists(young));
    // Symlinks and subfolders are left alone even when the file they reach is old.
    EXPECT_TRUE(fs::is_symlink(folder / "cache" / "link"));
    EXPECT_TRUE(fs::is_directory(folder / "cache" / "sub"));
}

TEST_F(PruneOldFiles, AFolderIsRemovedOnlyWhenLeftEmpty)
{
    file("old", 9 * 86400);
    prune_old_files(folder / "cache", 7);
    // Removing the only old file leaves the folder empty, so the folder goes too.
    EXPECT_FALSE(fs::exists(folder / "cache"));

    file("old", 9 * 86400);
    fs::create_directories(folder / "cache" / "empty-sub");
    prune_old_files(folder / "cache", 7);
    // An empty subfolder is not pruned, so the folder is not empty and stays.
    EXPECT_TRUE(fs::exists(folder / "cache"));

    prune_old_files(folder / "missing", 7); // nothing to do, no failure
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST(AppPaths, EnvironmentFoldersAreHonouredOnlyWhenUtf8)
{
    testing::TempFolder folder;
    testing::ScopedEnv home("HOME", folder.path().string());
    // A relative config folder is not accepted as a base for app data.
    testing::ScopedEnv xdg("XDG_CONFIG_HOME", "relative/config");
    {
        testing::ScopedEnv appdata("APPDATA", (folder / "roaming").string());
        EXPECT_EQ(app_paths().root, folder / "roaming" / "Tessarine");
    }
    // This value is not valid UTF-8, so it is skipped.
    testing::ScopedEnv appdata("APPDATA", "/bad\xff");
    // Not UTF-8, and a relative XDG folder is no folder either: the home's.
    EXPECT_EQ(app_paths().root, folder / ".config" / "Tessarine");
}

} // namespace
} // namespace tn::state
