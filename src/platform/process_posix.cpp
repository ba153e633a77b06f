/*
 * Every program is started by `spawn`, which wraps `posix_spawnp` in a `SpawnSetup` so that each
 * child gets its own process group, default signals and /dev/null as standard input. `start`
 * leaves the reaping to a detached thread. `run` polls `waitpid` with growing pauses until a
 * deadline and then kills the whole group. `can_run` repeats the PATH search by hand, and the free
 * functions act on the pids `spawn` answers, whose group ids equal those pids.
 */
#include "src/platform/installed.h"
#include "src/platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tn::platform {

namespace {

// For example, error number 13 gives "Permission denied (os error 13)".
std::string os_error(int error_number)
{
    return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

// `stat` follows symbolic links, and the regular-file check rejects directories, which would
// otherwise pass the X_OK test.
bool is_executable_file(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Spawn attributes and file actions, released however the spawn ends.
class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawnattr_init(&m_attributes);
        posix_spawn_file_actions_init(&m_actions);
        // A group of its own: a time limit can end the program and its children at once.
        short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        posix_spawnattr_setflags(&m_attributes, flags);
        // A group id of 0 makes the group id equal the child's pid, which `kill(-pid, ...)` relies
        // on.
        posix_spawnattr_setpgroup(&m_attributes, 0);
        // The host may block or catch signals; the child starts clean.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        sigset_t defaults;
        // Every signal except the two uncatchable ones is reset to its default action in the
        // child.
        sigfillset(&defaults);
        sigdelset(&defaults, SIGKILL);
        sigdelset(&defaults, SIGSTOP);
        posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        // The program never reads what belongs to the host.
        posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawnattr_t* attributes() const { return &m_attributes; }
    // The actions stay writable so that `spawn` can add the quiet redirections after construction;
    // file actions run in the order they were added.
    posix_spawn_file_actions_t* actions() { return &m_actions; }

private:
    posix_spawnattr_t m_attributes;
    posix_spawn_file_actions_t m_actions;
};

// `argv` points into `program` and `arguments`, both of which outlive the spawn; `argv[0]` is the
// program exactly as given.
Result<pid_t> spawn(const std::string& program, const std::vector<std::string>& arguments, bool quiet = false)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnSetup setup;
    // Standard output and standard error are opened on /dev/null after standard input, which the
    // constructor already redirected.
    if (quiet) {
        posix_spawn_file_actions_addopen(setup.actions(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    // glibc reports a failed exec here, so success means the program runs.
    int error = posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(), environ);
    if (error != 0)
        return Error(os_error(error));
    return pid;
}

// For example, exit(3) gives 3, a SIGTERM (15) gives 143, and a stopped or otherwise unknown
// status gives -1.
int status_code(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

class PosixProcesses final : public Processes {
public:
    Result<void> start(const std::string& program, const std::vector<std::string>& arguments) override
    {
        pid_t pid = TRY(spawn(program, arguments));
        // Reaped in the background so that no zombie is left behind.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        }).detach();
        return {};
    }

    Result<int> run(const std::string& program, const std::vector<std::string>& arguments,
        std::chrono::milliseconds time_limit) override
    {
        pid_t pid = TRY(spawn(program, arguments));
        // The steady clock keeps a change of the system time from moving the deadline.
        auto deadline = std::chrono::steady_clock::now() + time_limit;
        auto pause = std::chrono::milliseconds(2);
        while (true) {
            int status = 0;
            // With WNOHANG, `waitpid` answers 0 while the child is still running.
            pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid)
                return status_code(status);
            // After EINTR the loop falls through to the deadline check and the pause.
            if (done < 0 && errno != EINTR)
                return Error(os_error(errno));
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(-pid, SIGKILL);
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
                // The seconds are truncated: a limit of 1500 ms is reported as "1 s", and anything
                // under a second as "0 s".
                return Error(program + " did not finish within "
                    + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(time_limit).count())
                    + " s and was stopped");
            }
            std::this_thread::sleep_for(pause);
            // The pauses are 2, 4, 8, 16, 32, then 50 ms each, so after the first rounds an ended
            // child is noticed within about 50 ms.
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
    }

    bool can_run(const std::string& program) const override
    {
        if (program.empty())
            return false;
        // A name containing '/' is checked as a path, relative to the working directory when it
        // does not start with '/'.
        if (program.find('/') != std::string::npos)
            return is_executable_file(program);
        const char* path = std::getenv("PATH");
        // The fixed list is used only when PATH is unset.
        std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
        while (true) {
            size_t colon = folders.find(':');
            std::string_view folder = folders.substr(0, colon);
            // An empty entry means the current folder; we never look there.
            if (!folder.empty() && is_executable_file(std::string(folder) + "/" + program))
                return true;
            if (colon == std::string_view::npos)
                return false;
            // For example, "/a::/b" checks "/a", skips the empty entry, then checks "/b".
            folders.remove_prefix(colon + 1);
        }
    }
};

} // namespace

// The answered pid is also the id of the child's process group.
Result<int> spawn_quiet(const std::string& program, const std::vector<std::string>& arguments)
{
    return TRY(spawn(program, arguments, true));
}

void kill_group_and_reap(int pid)
{
    // The guard matters: for 0, `kill(-pid, ...)` would be `kill(0, ...)`, which signals the
    // caller's own process group.
    if (pid <= 0)
        return;
    ::kill(-pid, SIGKILL);
    // The leader may already be a zombie whose group is gone; kill it directly too.
    ::kill(pid, SIGKILL);
    int status = 0;
    // This blocks until the leader has ended; other members of the group are not waited for.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
}

bool child_has_ended(int pid)
{
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    // ECHILD also counts as ended: `pid` is no child of this process, for example because it was
    // already reaped.
    return done == pid || (done < 0 && errno == ECHILD);
}

std::shared_ptr<Processes> posix_processes()
{
    // One shared instance for the whole process.
    static const std::shared_ptr<Processes> instance = std::make_shared<PosixProcesses>();
    return instance;
}

std::shared_ptr<Processes> processes()
{
    // An installed implementation takes precedence over the posix_spawn one.
    if (auto installed = Installed<Processes>::get())
        return installed;
    return posix_processes();
}

} // namespace tn::platform
