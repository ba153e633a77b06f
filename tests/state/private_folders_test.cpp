// The application's data folders are the user's alone: new ones are made
// with mode 0700, and ones an older build left open are narrowed.

#include "src/state/app_paths.h"
#include "support/file_mode.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace tn::state {
namespace {

namespace fs = std::filesystem;

TEST(PrivateFolders, TheApplicationFoldersAreMadeAndNarrowedToTheUser)
{
    tn::testing::TempFolder folder;
    tn::testing::ScopedEnv roaming("APPDATA", (folder / "roaming").string());
    tn::testing::ScopedEnv local("LOCALAPPDATA", (folder / "local").string());
    mode_t saved = ::umask(022);
    // An older build made the roaming folder open to everyone.
    fs::create_directories(folder / "roaming" / "Tessarine");
    ::chmod((folder / "roaming" / "Tessarine").c_str(), 0755);
    AppState paths = app_paths();
    auto made = ensure_app_dirs(paths);
    ::umask(saved);
    ASSERT_TRUE(made) << made.error().text();
    for (const fs::path& each :
        { paths.root, paths.icons, paths.recovery, paths.backups, paths.index, folder / "local" / "Tessarine" })
        EXPECT_EQ(tn::testing::file_mode(each), 0700u) << each;
}

} // namespace
} // namespace tn::state
