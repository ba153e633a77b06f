/*
 * Tests the atomic file writer: each write goes to a uniquely named temporary next to the target,
 * which is then renamed over it. A write can first copy the previous content into a single backup
 * slot under the APPDATA folder. The fixture points APPDATA into a fresh temporary folder, so
 * every backup made here lands under its "ad" subfolder and is discarded with it. Some tests swap
 * the real file operations for a recorder through ScopedInstall to check the order of syncs and
 * renames, and one lowers the process file-size limit so the backup copy fails as it would on a
 * full disk. A table-driven suite drives the rename retry loop with a fake rename that answers
 * errno values.
 */
#include "src/atomic/atomic_write.h"
#include "src/atomic/sha256.h"
#include "src/platform/installed.h"
#include "support/recording_file_steps.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tn::atomic;

namespace {

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Moves the file's modification time `by` into the past, so the sweep test can make temporaries
// look older than they are.
void age(const fs::path& path, std::chrono::seconds by)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() - by);
}

// Keeps only the permission, setuid, setgid and sticky bits; if stat fails, the failure is
// recorded and the zeroed struct yields 0.
mode_t mode_of(const fs::path& path)
{
    struct stat info { };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Sorted so a listing can be compared with an expected vector whatever order the directory yields
// entries in.
std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes past `bytes` fail with EFBIG, as they would on a full disk.
class ScopedFileSizeLimit {
public:
    // Lowers only the soft limit; the hard limit copied from m_old stays, which lets the
    // destructor raise the soft limit back. SIGXFSZ is ignored first, because its default action
    // ends the process when a write crosses the limit; while it is ignored, the write fails with
    // EFBIG instead.
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back the previous limit and the previous SIGXFSZ handler.
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // The limits in force before construction; rlim_max is never changed.
    rlimit m_old {};
    // The SIGXFSZ handler replaced in the constructor and reinstalled by the destructor.
    void (*m_handler)(int) = nullptr;
};

// Member order matters: m_appdata is built from m_folder.path(), so the temporary folder must
// exist first, and backups then go under m_folder/ad.
class AtomicWrite : public ::testing::Test {
protected:
    tn::testing::TempFolder m_folder;
    tn::testing::ScopedEnv m_appdata { "APPDATA", (m_folder.path() / "ad").string() };
};

} // namespace

// The missing folders a and b are created, and afterwards c.json is the only entry in the target's
// folder, so the temporary was renamed away rather than left behind.
TEST_F(AtomicWrite, CreatesTheFolderChainAndLeavesNoTemporaryFile)
{
    fs::path target = m_folder / "a/b/c.json";
    ASSERT_TRUE(write_file_atomic(target, "{}", Backup::No));
    EXPECT_EQ(slurp(target), "{}");
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
        EXPECT_EQ(entry.path().filename(), "c.json");
}

// Two temporary names for one target come from a shared counter that goes up by one per call.
TEST_F(AtomicWrite, TemporaryNamesDifferOnlyInTheCounter)
{
    std::string pid = std::to_string(::getpid());
    std::string first = temp_path_for(m_folder / "a.note").filename().string();
    std::string second = temp_path_for(m_folder / "a.note").filename().string();
    ASSERT_TRUE(first.starts_with("a.note." + pid + "-"));
    ASSERT_TRUE(first.ends_with(".tmp"));
    // The counter starts after "a.note." (7 characters), the pid and the dash: with pid 4242 and
    // "a.note.4242-17.tmp" the offset is 12, and stoull stops at the '.' before "tmp", giving 17.
    uint64_t a = std::stoull(first.substr(7 + pid.size() + 1));
    uint64_t b = std::stoull(second.substr(7 + pid.size() + 1));
    EXPECT_EQ(b, a + 1);
}

// The cut-off is one hour: 3590 s is younger and survives, while 3700 s is older and goes.
// Temporaries of another target (b.note) and names that do not follow the pid-counter pattern
// (a.note.tmp.bak) stay whatever their age.
TEST_F(AtomicWrite, SweepRemovesOnlyOwnTemporariesOlderThanAnHour)
{
    auto make = [&](const char* name, std::chrono::seconds old) {
        std::ofstream(m_folder / name) << "x";
        age(m_folder / name, old);
    };
    make("a.note.123-9.tmp", std::chrono::seconds(3590));
    make("a.note.123-8.tmp", std::chrono::seconds(3700));
    make("b.note.123-9.tmp", std::chrono::seconds(9000));
    make("a.note.tmp.bak", std::chrono::seconds(9000));
    sweep_stale_temps(m_folder / "a.note");
    EXPECT_TRUE(fs::exists(m_folder / "a.note.123-9.tmp"));
    EXPECT_FALSE(fs::exists(m_folder / "a.note.123-8.tmp"));
    EXPECT_TRUE(fs::exists(m_folder / "b.note.123-9.tmp"));
    EXPECT_TRUE(fs::exists(m_folder / "a.note.tmp.bak"));
}

// The old-style backup a.note.bak is planted next to the note after the first write, and the next
// backed-up write removes it. After writing one, two and three, the slot holds the content
// replaced last, "two", and the backups folder has one entry.
TEST_F(AtomicWrite, BackupKeepsTheOldContentInOneSlotAndRemovesTheOldStyleBackup)
{
    fs::path target = m_folder / "a.note";
    ASSERT_TRUE(write_file_atomic(target, "one", Backup::Yes));
    std::ofstream(m_folder / "a.note.bak") << "old";
    ASSERT_TRUE(write_file_atomic(target, "two", Backup::Yes));
    ASSERT_TRUE(write_file_atomic(target, "three", Backup::Yes));
    auto backup = backup_path_for(target);
    ASSERT_TRUE(backup);
    EXPECT_EQ(slurp(backup.value()), "two");
    EXPECT_FALSE(fs::exists(m_folder / "a.note.bak"));
    size_t slots = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(backups_folder()))
        ++slots;
    EXPECT_EQ(slots, 1u);
}

// The backup file name is the 16-character hash prefix of the backup key, an underscore, and the
// note's name with ':' turned into '_'.
TEST_F(AtomicWrite, BackupNameSanitisesTheNameAndHashesTheKey)
{
    fs::path target = m_folder / "x:y.note";
    auto backup = backup_path_for(target);
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup.value().filename().string(), sha256_prefix16(backup_key(target)) + "_x_y.note.bak");
    // Letter case and separators do not change the slot of a path that
    // cannot be resolved.
    EXPECT_EQ(backup_key("/Notes\\A.NOTE"), backup_key("/notes/a.note"));
}

// A plain file where the backups folder belongs makes the backup fail; the write still succeeds,
// and stderr gets exactly one line starting "backup of <target> skipped: ".
TEST_F(AtomicWrite, AFailingBackupPrintsOneLineAndTheWriteGoesOn)
{
    fs::path target = m_folder / "a.note";
    ASSERT_TRUE(write_file_atomic(target, "one", Backup::No));
    fs::create_directories(m_folder / "ad/Tessarine");
    std::ofstream(m_folder / "ad/Tessarine/backups") << "a file, not a folder";
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(write_file_atomic(target, "two", Backup::Yes));
    std::string line = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(line.starts_with("backup of " + target.string() + " skipped: ")) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    EXPECT_EQ(slurp(target), "two");
}

// Each mode is set on the first file and must survive a backed-up rewrite; 0444 shows that a file
// the owner cannot write in place is still replaced and stays read-only.
TEST_F(AtomicWrite, TheNewFileKeepsTheOldFilesMode)
{
    for (mode_t mode : { 0600, 0640, 0755, 0444 }) {
        fs::path target = m_folder / ("m" + std::to_string(mode) + ".json");
        ASSERT_TRUE(write_file_atomic(target, "one", Backup::No));
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        ASSERT_TRUE(write_file_atomic(target, "two", Backup::Yes));
        EXPECT_EQ(mode_of(target), mode) << std::oct << mode;
        EXPECT_EQ(slurp(target), "two");
    }
}

// chain.note points to links/a.note, which points relatively to ../real/a.note, so the write must
// resolve the whole chain.
TEST_F(AtomicWrite, AWriteThroughALinkReplacesTheLinksEndAndKeepsTheLink)
{
    fs::create_directories(m_folder / "real");
    fs::create_directories(m_folder / "links");
    ASSERT_TRUE(write_file_atomic(m_folder / "real/a.note", "old", Backup::No));
    ASSERT_EQ(::chmod((m_folder / "real/a.note").c_str(), 0600), 0);
    fs::create_symlink("../real/a.note", m_folder / "links/a.note");
    fs::create_symlink(m_folder / "links/a.note", m_folder / "chain.note");

    // After the write both links remain links, and the real file carries the new bytes with its
    // 0600 mode. No temporary is left in either folder, and the backup is filed under the real
    // path, not the link's.
    ASSERT_TRUE(write_file_atomic(m_folder / "chain.note", "new", Backup::Yes));
    EXPECT_TRUE(fs::is_symlink(m_folder / "chain.note"));
    EXPECT_TRUE(fs::is_symlink(m_folder / "links/a.note"));
    EXPECT_EQ(slurp(m_folder / "real/a.note"), "new");
    EXPECT_EQ(mode_of(m_folder / "real/a.note"), 0600u);
    EXPECT_EQ(names_in(m_folder / "links"), std::vector<std::string> { "a.note" });
    EXPECT_EQ(names_in(m_folder / "real"), std::vector<std::string> { "a.note" });
    EXPECT_EQ(slurp(backup_path_for(m_folder / "real/a.note").value()), "old");

    // A link to a file not made yet makes the file, not a plain file in the
    // link's place; a loop of links is an error and writes nothing.
    fs::create_symlink("later.json", m_folder / "pending.json");
    // later.json does not exist yet; the write creates it at the link's end, resolved relative to
    // the link's folder, and pending.json stays a link.
    ASSERT_TRUE(write_file_atomic(m_folder / "pending.json", "{}", Backup::No));
    EXPECT_TRUE(fs::is_symlink(m_folder / "pending.json"));
    EXPECT_EQ(slurp(m_folder / "later.json"), "{}");
    fs::create_symlink("loop2", m_folder / "loop1");
    fs::create_symlink("loop1", m_folder / "loop2");
    // loop1 and loop2 point at each other, so the write fails with a "follow the link" error and
    // loop1 is left as a link.
    auto looped = write_file_atomic(m_folder / "loop1", "x", Backup::No);
    ASSERT_TRUE(looped.is_error());
    EXPECT_TRUE(looped.error().chain_text().starts_with("follow the link ")) << looped.error().chain_text();
    EXPECT_TRUE(fs::is_symlink(m_folder / "loop1"));
}

// RecordingFileSteps is installed only for the inner block, so the first write goes to disk
// normally and only the second write's steps are recorded.
TEST_F(AtomicWrite, TheFolderIsFlushedAfterTheRenameAndTheBackupIsCompleteBeforeIt)
{
    fs::path target = m_folder / "n/a.note";
    ASSERT_TRUE(write_file_atomic(target, "one", Backup::No));
    auto steps = std::make_shared<tn::testing::RecordingFileSteps>();
    {
        tn::platform::ScopedInstall<FileSteps> install(steps);
        ASSERT_TRUE(write_file_atomic(target, "two", Backup::Yes));
    }
    fs::path backup = backup_path_for(target).value();
    std::vector<std::string> seen;
    for (const std::string& step : steps->steps())
        seen.push_back(std::regex_replace(step, std::regex("[^ ]*\\.tmp"), "<temp>"));
    // Both file syncs come before any rename, and the backup's rename and folder sync finish
    // before the target is renamed, so the old content is complete in the slot before it is
    // replaced.
    std::vector<std::string> expected {
        "sync file", // the new content
        "sync file", // the backup copy
        "rename <temp> -> " + backup.string(),
        "sync folder " + backup.parent_path().string(),
        "rename <temp> -> " + target.string(),
        "sync folder " + target.parent_path().string(),
    };
    EXPECT_EQ(seen, expected);
    // The backup holds "one", the content the second write replaced.
    EXPECT_EQ(slurp(backup), "one");

    // A folder that cannot be flushed is reported, though the content is in place.
    steps->fail_folder_sync = true;
    tn::platform::ScopedInstall<FileSteps> install(steps);
    auto failed = write_file_atomic(target, "three", Backup::No);
    ASSERT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error().chain_text(),
        "sync the folder " + target.parent_path().string() + ": Input/output error (os error 5)");
}

// Builds a backup holding "first", then a 256 KiB current file written without backup, so the slot
// keeps "first".
TEST_F(AtomicWrite, AFullDiskDuringTheBackupCopyKeepsThePreviousBackup)
{
    fs::path target = m_folder / "a.note";
    ASSERT_TRUE(write_file_atomic(target, "first", Backup::Yes));
    ASSERT_TRUE(write_file_atomic(target, "second", Backup::Yes));
    ASSERT_TRUE(write_file_atomic(target, std::string(256 * 1024, 'x'), Backup::No));
    fs::path backup = backup_path_for(target).value();
    ASSERT_EQ(slurp(backup), "first");

    std::string line;
    {
        // 64 KiB is below the 256 KiB the backup must copy but above the five bytes of "third", so
        // only the backup copy hits EFBIG.
        ScopedFileSizeLimit full(64 * 1024);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(write_file_atomic(target, "third", Backup::Yes));
        line = ::testing::internal::GetCapturedStderr();
    }
    // The skip line names the failing backup step and the OS text for EFBIG. The slot still holds
    // "first" and the backups folder holds only that one file, so the partial copy was removed.
    EXPECT_TRUE(line.starts_with("backup of " + target.string() + " skipped: backup ")) << line;
    EXPECT_NE(line.find("File too large"), std::string::npos) << line;
    EXPECT_EQ(slurp(backup), "first");
    EXPECT_EQ(names_in(backup.parent_path()), std::vector<std::string> { backup.filename().string() });
    EXPECT_EQ(slurp(target), "third");
}

// One row of the rename table: the fake answers answers[i] on try i and repeats the last entry
// once the list runs out, and tries is the count expected.
struct RenameCase {
    const char* name;
    std::vector<int> answers; // errno per try, 0 for success
    bool succeeds;
    int tries;
};

class RenameRetries : public ::testing::TestWithParam<RenameCase> { };

// The temporary file is real so that a failed replace can be checked to have deleted it.
TEST_P(RenameRetries, RetriesOnlyWhileBusyAndAtMostSixTimes)
{
    tn::testing::TempFolder folder;
    fs::path temp = folder / "t.tmp";
    std::ofstream(temp) << "x";
    const RenameCase& c = GetParam();
    int tries = 0;
    auto fake = [&](const fs::path&, const fs::path&) {
        // Past the end of the list the last answer repeats, so { EBUSY } means busy forever.
        int answer = tries < static_cast<int>(c.answers.size()) ? c.answers[tries] : c.answers.back();
        ++tries;
        return answer;
    };
    auto result = replace_with_retries(temp, folder / "target", fake);
    EXPECT_EQ(result.is_ok(), c.succeeds);
    EXPECT_EQ(tries, c.tries);
    if (!c.succeeds) {
        EXPECT_TRUE(result.error().chain_text().starts_with("replace " + (folder / "target").string() + ": "));
        EXPECT_FALSE(fs::exists(temp));
    }
}

// busy4: three EBUSY answers and one ETXTBSY are all retried, so success comes on the fifth try.
// busy6: endless EBUSY stops after six tries. denied: EACCES is not a busy answer and ends at
// once. first: success on the first try. The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(Table, RenameRetries,
    ::testing::Values(RenameCase { "busy4", { EBUSY, EBUSY, EBUSY, ETXTBSY, 0 }, true, 5 },
        RenameCase { "busy6", { EBUSY }, false, 6 }, RenameCase { "denied", { EACCES }, false, 1 },
        RenameCase { "first", { 0 }, true, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

// Each FileError wraps an inner one; chain_text joins the texts outermost first with ": ", while
// outermost().text() is only the outer text.
TEST(FileErrorChain, JoinsMessagesOutermostFirst)
{
    FileError error("parse /n/a.note", FileError("not a valid .note ZIP", FileError("bad")));
    EXPECT_EQ(error.chain_text(), "parse /n/a.note: not a valid .note ZIP: bad");
    EXPECT_EQ(error.outermost().text(), "parse /n/a.note");
}

// Each byte becomes two lowercase hex digits, so "abc" (0x61 0x62 0x63) gives "616263", and no
// bytes gives an empty string.
TEST(HexLower, BytesAndEmpty)
{
    EXPECT_EQ(hex_lower(std::string_view("abc")), "616263");
    EXPECT_EQ(hex_lower(std::string_view("")), "");
    EXPECT_EQ(sha256_prefix16(""), "e3b0c44298fc1c14");
}
