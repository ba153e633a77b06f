/*
 * Tests notebook detection over a temporary profile folder. The fixture's touch makes a file with
 * its parent folders, and found runs detect_notebooks on that one root, flattening each result to
 * kind, path relative to the root, and name. Further tests cover the progress callback,
 * outermost_roots, the parsing of a mount table into fixed drives and left-out mounts, and
 * env_path's trimming.
 */
#include "src/home/detection.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace tn::home {
namespace {

namespace fs = std::filesystem;

class Detection : public ::testing::Test {
protected:
    void touch(const std::string& relative)
    {
        fs::path path = root() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "{}";
    }
    fs::path root() const { return folder.path() / "profile"; }
    std::string at(const std::string& relative) const { return (root() / relative).string(); }

    // Passes one root, an empty second list and no progress callback; cutting by the root's length
    // makes results read like /ok.
    std::vector<std::string> found(const DetectLimits& limits = {}, const std::vector<std::string>& home = {})
    {
        std::vector<std::string> paths;
        for (const auto& item : detect_notebooks({ root().string() }, {}, home, limits, {}))
            paths.push_back(item.kind + ":" + item.path.substr(root().string().size()) + ":" + item.name);
        return paths;
    }

    testing::TempFolder folder;
};

TEST_F(Detection, SkipsSystemAndPackageFoldersInAnyCase)
{
    // Each of these names hides the notebook below it, whatever the case of the name.
    for (const char* name : { "node_modules", "NODE_MODULES", "AppData", ".git", ".cache", ".config", ".local",
             ".Trash-1000", "Program Files (x86)" })
        touch(std::string(name) + "/nb/.notebook_data");
    touch("ok/.notebook_data");
    // bin is skipped only directly under "/".
    touch("bin/.notebook_data");
    auto paths = found();
    std::sort(paths.begin(), paths.end());
    // The folder's own name is the notebook's name, and bin is found because this root is not "/".
    EXPECT_EQ(paths, (std::vector<std::string> { "notebook:/bin:bin", "notebook:/ok:ok" }));
}

TEST_F(Detection, PriorityFoldersAreWalkedFirstSoTheEntryLimitSparesThem)
{
    touch("zz/a.note");
    touch("Documents/b.note");
    // Entries: Documents, zz (2), then b.note in Documents (3); the limit of 4
    // stops inside zz, before a.note is looked at.
    auto paths = found(DetectLimits { 4, 2000, std::nullopt });
    EXPECT_EQ(paths, (std::vector<std::string> { "note:/Documents/b.note:b" }));
}

TEST_F(Detection, ResultLimitAndHomePathsCutTheList)
{
    for (int i = 0; i < 5; ++i)
        touch("f/" + std::to_string(i) + ".note");
    EXPECT_EQ(found(DetectLimits { 1000, 3, std::nullopt }).size(), 3u);
    // Passing two of the five notes as home paths leaves three in the result.
    EXPECT_EQ(found({}, { at("f/0.note"), at("f/1.note") }).size(), 3u);
}

TEST_F(Detection, LinkedNotebooksAreListedButNotEntered)
{
    fs::create_directories(folder.path() / "outside" / "inner");
    std::ofstream(folder.path() / "outside" / ".notebook_data") << "{}";
    std::ofstream(folder.path() / "outside" / "inner" / ".notebook_data") << "{}";
    fs::create_directories(root());
    // The linked folder is listed as a notebook but its inner notebook is not, so the link is not
    // walked into; the linked file counts as a note named without its extension.
    fs::create_directory_symlink(folder.path() / "outside", root() / "ln");
    fs::create_symlink(folder.path() / "outside" / ".notebook_data", root() / "file-link.note");
    auto paths = found();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string> { "note:/file-link.note:file-link", "notebook:/ln:ln" }));
}

TEST_F(Detection, ProgressIsReportedForTheFirstFolderAtOnce)
{
    touch("a/b/c.note");
    std::vector<app::DetectProgress> reports;
    // The first report comes before any entry is counted and names the root itself.
    detect_notebooks({ root().string() }, {}, {}, {}, [&](const app::DetectProgress& p) { reports.push_back(p); });
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].walked, 0u);
    EXPECT_EQ(reports[0].path, root().string());
}

TEST(OutermostRoots, ExactAndCaseSensitive)
{
    // A path inside another root, the trailing-slash duplicate and the empty string are dropped; a
    // different case or a shared prefix without a separator (/home/uv) keeps its own entry, in
    // input order.
    EXPECT_EQ(outermost_roots({ "/home/u/Downloads", "/home/u", "/home/U", "/home/u/", "", "/home/uv" }),
        (std::vector<std::string> { "/home/u", "/home/U", "/home/uv" }));
    // "/" contains every other path, so it alone remains.
    EXPECT_EQ(outermost_roots({ "/a", "/" }), (std::vector<std::string> { "/" }));
}

TEST(Mounts, LocalDisksOnlyWithRootFirst)
{
    // Lines follow the mount table layout of device, mount point, type and options, with a space
    // in a point written as \040.
    auto mounts = parse_mounts("proc /proc proc rw 0 0\n"
                               "/dev/sdb1 /data ext4 rw 0 0\n"
                               "/dev/sda1 / ext4 rw 0 0\n"
                               "server:/x /net nfs rw 0 0\n"
                               "/dev/sdc1 /media/u/STICK vfat rw 0 0\n"
                               "/dev/sdd1 /run/media/u/disk exfat rw 0 0\n"
                               "sshfs#h /mnt/s fuse.sshfs rw 0 0\n"
                               "/dev/sde1 /mnt/my\\040disk ntfs3 rw 0 0\n");
    // "/" comes first though /data is listed before it, and the escaped space is decoded.
    EXPECT_EQ(fixed_drives(mounts), (std::vector<std::string> { "/", "/data", "/mnt/my disk" }));
    auto left_out = left_out_mounts(mounts);
    // The proc, network and sshfs mounts and those under /media and /run/media are reported as
    // left out; the plain local disk at /data is not.
    for (const char* point : { "/proc", "/net", "/media/u/STICK", "/run/media/u/disk", "/mnt/s" })
        EXPECT_TRUE(left_out.contains(point)) << point;
    EXPECT_FALSE(left_out.contains("/data"));
}

TEST(EnvPath, TrimsAndStripsQuotes)
{
    {
        // Surrounding spaces and the double quotes are removed.
        testing::ScopedEnv env("TN_TEST_PATH", "  \"/home/u\"  ");
        EXPECT_EQ(env_path("TN_TEST_PATH"), "/home/u");
    }
    {
        testing::ScopedEnv env("TN_TEST_PATH", " \"\" ");
        // Only quotes and spaces leave nothing, which counts as unset.
        EXPECT_FALSE(env_path("TN_TEST_PATH"));
    }
    EXPECT_FALSE(env_path("TN_TEST_PATH_UNSET"));
}

} // namespace
} // namespace tn::home
