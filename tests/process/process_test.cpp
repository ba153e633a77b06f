/*
 * Checks posix_processes on Linux by running small sh scripts. run waits for a program up to a
 * time limit and answers its exit status, or 128 plus the signal that ended it. start returns at
 * once and reports only a failure to launch, with the system's error text. can_run tells whether a
 * bare name on the PATH or a path could be started. Each program leads a process group of its own,
 * and a passed time limit ends that whole group, which the test watches through /proc.
 */
#include "src/platform/process.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace tn::platform {
namespace {

using namespace std::chrono_literals;

// Whole file as text; a file that can't be opened gives an empty string.
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A process that ended and was reaped has no /proc entry; one left as a
// zombie (state Z) counts as ended as well.
bool process_gone(const std::string& pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    if (!stat)
        return true;
    std::string line;
    std::getline(stat, line);
    // Last ")" because the command name in parentheses may itself hold ")" or blanks; the state
    // letter sits two places past it, as in "42 (sleep) Z ...".
    size_t close = line.rfind(')');
    // A line cut short before the state letter counts as still running.
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

class PlatformProcess : public ::testing::Test {
protected:
    Processes& processes = *posix_processes();
    testing::TempFolder folder;
};

TEST_F(PlatformProcess, ArgumentsReachTheProgramUnsplitAndUnexpanded)
{
    // Blanks, quotes, "$" and ";" would all be taken apart by a shell.
    std::string tricky = "a b\"c $HOME; echo x";
    auto out = folder / "out";
    // In sh -c the word after the script becomes $0, so tricky arrives as $1 and the output path
    // as $2.
    auto status = processes.run("sh", { "-c", "printf '%s' \"$1\" > \"$2\"", "sh", tricky, out.string() }, 10s);
    ASSERT_TRUE(status.is_ok()) << status.error().text();
    EXPECT_EQ(status.value(), 0);
    EXPECT_EQ(read_file(out), tricky);
}

TEST_F(PlatformProcess, RunAnswersTheExitStatusOrTheSignal)
{
    EXPECT_EQ(processes.run("sh", { "-c", "exit 3" }, 10s).value(), 3);
    // The shell kills itself with SIGTERM, so the answer is 128 + 15 = 143.
    EXPECT_EQ(processes.run("sh", { "-c", "kill -TERM $$" }, 10s).value(), 128 + SIGTERM);
}

TEST_F(PlatformProcess, EachProgramLeadsAProcessGroupOfItsOwn)
{
    auto out = folder / "ids";
    // Field 5 of /proc/<pid>/stat is the process group.
    ASSERT_TRUE(
        processes.run("sh", { "-c", "echo $$ $(cut -d' ' -f5 /proc/$$/stat) > \"$1\"", "sh", out.string() }, 10s)
            .is_ok());
    std::istringstream ids(read_file(out));
    std::string pid, group;
    ids >> pid >> group;
    EXPECT_FALSE(pid.empty());
    // Equal numbers mean sh is the leader of its own group.
    EXPECT_EQ(pid, group);
}

TEST_F(PlatformProcess, APastTimeLimitEndsTheWholeGroup)
{
    auto out = folder / "child";
    auto started = std::chrono::steady_clock::now();
    // sh puts sleep 30 in the background, writes its pid, and waits; the 300 ms limit runs out
    // long before the sleep ends.
    auto status = processes.run("sh", { "-c", "sleep 30 & echo $! > \"$1\"; wait", "sh", out.string() }, 300ms);
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(status.is_error());
    EXPECT_NE(status.error().text().find("did not finish"), std::string::npos) << status.error().text();
    // Far under 30 s, so run did not wait for the background sleep.
    EXPECT_LT(took, 5s);

    std::string grandchild = read_file(out);
    while (!grandchild.empty() && grandchild.back() == '\n')
        grandchild.pop_back();
    ASSERT_FALSE(grandchild.empty());
    // The background sleep belonged to the group and went with it.
    bool gone = false;
    // Up to 100 checks 10 ms apart, about a second, for the killed sleep to disappear.
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = process_gone(grandchild);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone) << "process " << grandchild << " outlived its group";
}

TEST_F(PlatformProcess, StartDoesNotWaitButReportsAFailedStart)
{
    auto started = std::chrono::steady_clock::now();
    auto marker = folder / "marker";
    ASSERT_TRUE(processes.start("sh", { "-c", "sleep 0.3; touch \"$1\"", "sh", marker.string() }).is_ok());
    // The script sleeps 0.3 s before touching the marker, so a start that waited would take longer
    // than 250 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 250ms);
    for (int i = 0; i < 300 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(std::filesystem::exists(marker));

    auto missing = processes.start("tn-no-such-program-here", {});
    ASSERT_TRUE(missing.is_error());
    // The text is the system's message for errno 2 with the number appended.
    EXPECT_EQ(missing.error().text(), "No such file or directory (os error 2)");

    // A file without the executable bit is not started either.
    auto script = folder / "script";
    std::ofstream(script) << "#!/bin/sh\n";
    // std::ofstream made the file without the executable bit, so start is refused with errno 13.
    auto refused = processes.start(script.string(), {});
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().text(), "Permission denied (os error 13)");
}

TEST_F(PlatformProcess, CanRunLooksOnThePathForBareNames)
{
    EXPECT_TRUE(processes.can_run("sh"));
    EXPECT_FALSE(processes.can_run("tn-no-such-program-here"));
    EXPECT_FALSE(processes.can_run(""));
    auto script = folder / "script";
    std::ofstream(script) << "#!/bin/sh\n";
    EXPECT_FALSE(processes.can_run(script.string()));
    // owner_all replaces the mode with read, write and execute for the owner only.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    EXPECT_TRUE(processes.can_run(script.string()));
    EXPECT_FALSE(processes.can_run(folder.path().string())); // a folder is no program
}

} // namespace
} // namespace tn::platform
