/*
 * Checks the startup cleanup jobs. The AI notebook cache is pruned by age, and media, chat and
 * briefs files are pruned while media named in recovery files is kept. It also checks the
 * media-key scanner and the removal of the open-files temp folder. utimensat sets chosen
 * modification times so age rules can be tried at exact boundaries.
 */
#include "search_fixture.h"

#include "src/attachments/attachments.h"
#include "src/startup/startup_jobs.h"
#include "src/state/folders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace tn;

namespace {

void touch(const fs::path& path, const std::string& text = "x")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

void set_mtime(const fs::path& path, time_t seconds)
{
    // Access and modification times are both set, and a symlink itself is changed rather than its
    // target.
    struct timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

constexpr time_t kDay = 86400;

class StartupJobs : public ::testing::Test {
protected:
    tn::testing::SearchFolders m_env;
};

TEST_F(StartupJobs, AiNotebookSourcesGoAfterExactlyAWeek)
{
    // src- entries are aged against the given now. Exactly 604800 seconds old is kept, one second
    // more is removed, and a future time is kept. Folders named src- and plain files named up- are
    // kept.
    fs::path gnb = state::cache_dir("gnb");
    time_t now = 2'000'000'000;
    touch(gnb / "src-a");
    set_mtime(gnb / "src-a", now - 604'800);
    touch(gnb / "src-b");
    set_mtime(gnb / "src-b", now - 604'801);
    touch(gnb / "src-future");
    set_mtime(gnb / "src-future", now + 1000);
    fs::create_directories(gnb / "src-d");
    set_mtime(gnb / "src-d", now - 100 * kDay);
    touch(gnb / "up-file");
    set_mtime(gnb / "up-file", now - 100 * kDay);
    touch(gnb / "up-x/old");
    set_mtime(gnb / "up-x/old", std::time(nullptr) - 100 * kDay);
    touch(gnb / "up-y/fresh");
    fs::create_directories(gnb / "up-empty");

    // The extra 999 ms does not tip src-a over a week, so a fraction of a second past the boundary
    // does not remove it.
    startup::prune_ai_notebook_cache(gnb, std::chrono::system_clock::from_time_t(now) + std::chrono::milliseconds(999));

    EXPECT_TRUE(fs::exists(gnb / "src-a"));
    EXPECT_FALSE(fs::exists(gnb / "src-b"));
    EXPECT_TRUE(fs::exists(gnb / "src-future"));
    EXPECT_TRUE(fs::is_directory(gnb / "src-d"));
    EXPECT_TRUE(fs::exists(gnb / "up-file"));
    // An up- folder is pruned by the real clock: its old file goes and,
    // emptied, so does the folder.
    EXPECT_FALSE(fs::exists(gnb / "up-x"));
    EXPECT_TRUE(fs::exists(gnb / "up-y/fresh"));
    // An upload folder left empty goes too.
    EXPECT_FALSE(fs::exists(gnb / "up-empty"));
}

TEST_F(StartupJobs, MediaNamedByARecoveryFileIsKept)
{
    fs::path media = state::cache_dir("media");
    // These media files are 40 days old by the real clock and are pruned unless a recovery file
    // names them.
    time_t old = std::time(nullptr) - 40 * kDay;
    for (const char* name : { "0123456789abcdef.png", "fedcba9876543210.png", "1111111111111111.pdf" }) {
        touch(media / name);
        set_mtime(media / name, old);
    }
    touch(media / "2222222222222222.png");
    // r1 names two keys, the PDF one followed by an underscore. Both are kept, and the fresh 2222
    // file is kept by age. fedcba is named only in upper case or in non-UTF-8 bytes, so it is
    // removed.
    touch(
        m_env.paths.recovery / "r1.json", R"({"doc":"media/0123456789abcdef.png","x":"media/1111111111111111.pdf_"})");
    // Upper-case hex is no media key, and a file that is not UTF-8 is read as nothing.
    touch(m_env.paths.recovery / "r2.json", "media/FEDCBA9876543210.png");
    touch(m_env.paths.recovery / "r3.bin", "\xff media/fedcba9876543210.png");
    fs::path chat = state::cache_dir("chat");
    touch(chat / "old.txt");
    // An aged chat file goes, and the chat folder goes with it once it is empty.
    set_mtime(chat / "old.txt", old);
    fs::path briefs = state::default_notes_dir() / "briefs";
    touch(briefs / "attachments" / "old.pdf");
    set_mtime(briefs / "attachments" / "old.pdf", old);

    startup::prune_caches_at_start();

    EXPECT_TRUE(fs::exists(media / "0123456789abcdef.png"));
    EXPECT_TRUE(fs::exists(media / "1111111111111111.pdf"));
    EXPECT_FALSE(fs::exists(media / "fedcba9876543210.png"));
    EXPECT_TRUE(fs::exists(media / "2222222222222222.png"));
    EXPECT_FALSE(fs::exists(chat));
    EXPECT_FALSE(fs::exists(briefs)) << "emptied briefs folder removed";
}

TEST(MediaKeysInText, TakeTheWholeRunAfterEachMarker)
{
    struct Case {
        const char* text;
        std::set<std::string> keys;
    };
    // A key is "media/" plus sixteen lower-case hex digits and one extension. A '-' or '_' ends
    // the run, a second dot spoils it, and a marker inside "xmedia/media/" is still found at the
    // inner "media/".
    for (const Case& c : std::initializer_list<Case> {
             { "\"media/0123456789abcdef.png\"", { "media/0123456789abcdef.png" } },
             { "media/0123456789abcdef.png-x media/aaaaaaaaaaaaaaaa.jpg_y",
                 { "media/0123456789abcdef.png", "media/aaaaaaaaaaaaaaaa.jpg" } },
             { "media/0123456789ABCDEF.png", {} },
             { "media/0123456789abcdef.png.extra", {} },
             { "xmedia/media/0123456789abcdef.gif", { "media/0123456789abcdef.gif" } },
             { "media/", {} },
         }) {
        std::set<std::string> keys;
        startup::collect_media_keys(c.text, keys);
        EXPECT_EQ(keys, c.keys) << c.text;
    }
}

TEST_F(StartupJobs, OpenFilesFolderIsRemovedButAFileOfThatNameStays)
{
    // The tmp folder is created first, because private_temp_folder is used right after.
    fs::create_directories(m_env / "tmp");
    fs::path temp = attachments::private_temp_folder().value();
    touch(temp / "Tessarine open files" / "abc" / "a.pdf");
    // The folder is removed together with its nested contents.
    startup::clear_open_files_temp();
    EXPECT_FALSE(fs::exists(temp / "Tessarine open files"));

    touch(temp / "Tessarine open files", "a file");
    // A regular file with the folder's name is left in place.
    startup::clear_open_files_temp();
    EXPECT_TRUE(fs::is_regular_file(temp / "Tessarine open files"));

    // A link of that name is not followed.
    fs::remove(temp / "Tessarine open files");
    touch(m_env / "elsewhere/keep.txt");
    fs::create_directory_symlink(m_env / "elsewhere", temp / "Tessarine open files");
    // The link is removed, but the folder it points to keeps its contents.
    startup::clear_open_files_temp();
    EXPECT_TRUE(fs::exists(m_env / "elsewhere/keep.txt"));
}

} // namespace
