// The program's own logs are the user's alone, whatever the umask and
// whatever an older build left behind.

#include "src/atomic/private_log.h"
#include "support/file_mode.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace tn::atomic {
namespace {

namespace fs = std::filesystem;

// Reads the file's bytes through its stream buffer, so appends and replacement can be checked
// exactly.
std::string read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PrivateLog : public ::testing::Test {
protected:
    // The usual desktop umask, which leaves new files readable by everyone.
    void SetUp() override { m_umask = ::umask(022); }
    // Puts back the umask the process had before SetUp, so other tests are unaffected.
    void TearDown() override { ::umask(m_umask); }

    tn::testing::TempFolder m_folder;
    // The umask returned by SetUp's call, restored in TearDown.
    mode_t m_umask = 0;
};

// Under umask 022 a plain new file would get 0644, but the log must be 0600. Writes append by
// default, and LogWrite::Replace truncates the log to the new line while keeping 0600.
TEST_F(PrivateLog, ANewLogIsCreatedForTheUserAloneAndGrowsByAppending)
{
    fs::path log = m_folder / "moodle-2fa-log.txt";
    write_private_log(log, "1 first\n");
    write_private_log(log, "2 second\n");
    EXPECT_EQ(tn::testing::file_mode(log), 0600u);
    EXPECT_EQ(read_all(log), "1 first\n2 second\n");
    write_private_log(log, "fresh\n", LogWrite::Replace);
    EXPECT_EQ(read_all(log), "fresh\n");
    EXPECT_EQ(tn::testing::file_mode(log), 0600u);
}

// An existing 0644 log is narrowed to 0600 on the next write, and its old line is kept.
TEST_F(PrivateLog, ALogAnOlderBuildLeftReadableIsNarrowedWhenNextWritten)
{
    fs::path log = m_folder / "log.txt";
    std::ofstream(log) << "old line\n";
    ::chmod(log.c_str(), 0644);
    write_private_log(log, "new line\n");
    EXPECT_EQ(tn::testing::file_mode(log), 0600u);
    EXPECT_EQ(read_all(log), "old line\nnew line\n");
}

// The link's target keeps both its content and its 0644 mode, so the write neither wrote through
// the link nor changed the target's permissions.
TEST_F(PrivateLog, ALinkInPlaceOfTheLogIsNotFollowed)
{
    fs::path elsewhere = m_folder / "elsewhere.txt";
    std::ofstream(elsewhere) << "untouched";
    ::chmod(elsewhere.c_str(), 0644);
    fs::path log = m_folder / "log.txt";
    fs::create_symlink(elsewhere, log);
    write_private_log(log, "line\n");
    EXPECT_EQ(read_all(elsewhere), "untouched");
    EXPECT_EQ(tn::testing::file_mode(elsewhere), 0644u);
}

} // namespace
} // namespace tn::atomic
