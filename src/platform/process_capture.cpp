/*
 * `run_captured` creates one pipe for standard output and one for standard error, sets up a new
 * process group with a clean signal state, merges the environment, and starts the program with
 * `posix_spawnp`. Once the spawn has happened it closes its own write ends and polls both pipes
 * until the child has closed them. Only then does it wait for the child and turn the wait status
 * into a number.
 */
#include "src/platform/process.h"

#include "records/unique_fd.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tn::platform {

namespace {

// Both ends of a pipe, closed however the run ends.
struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
};

// For example, error number 2 gives "No such file or directory (os error 2)".
StartFailure failure(int error_number)
{
    return StartFailure { error_number,
        std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")" };
}

// The parent's environment with the extra entries replacing same-named ones.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra)
{
    // For example, with a parent environment of "PATH=/bin" and "HOME=/h" and extra entries
    // {"HOME=/x"}, the result is "PATH=/bin" followed by "HOME=/x": replaced entries are dropped
    // and all extra entries are appended at the end, duplicates included.
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        // A parent entry without '=' uses its whole text as the name; extra entries are compared
        // the same way.
        std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& added : extra)
            replaced = replaced || std::string_view(added).substr(0, added.find('=')) == name;
        if (!replaced)
            entries.emplace_back(text);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// Reads both pipes until both are closed by the child.
void drain(Pipe& out, Pipe& err, CapturedRun& run)
{
    char buffer[65536];
    // The loop ends only when both read ends have been reset, meaning end of file or a read error
    // on each.
    while (out.read_end || err.read_end) {
        pollfd fds[2];
        nfds_t count = 0;
        Pipe* owners[2];
        std::string* sinks[2];
        if (out.read_end) {
            fds[count] = { out.read_end.get(), POLLIN, 0 };
            owners[count] = &out;
            sinks[count++] = &run.out;
        }
        if (err.read_end) {
            fds[count] = { err.read_end.get(), POLLIN, 0 };
            owners[count] = &err;
            sinks[count++] = &run.err;
        }
        // The timeout of -1 waits with no limit. Any poll failure other than EINTR ends the drain
        // and keeps whatever was already read.
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (nfds_t i = 0; i < count; ++i) {
            // POLLHUP and POLLERR count as ready too: after a hangup, `read` returns the remaining
            // data and then 0, and the 0 closes that end.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // Each round does at most one read per ready pipe, so both streams make progress in
            // turn.
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0)
                sinks[i]->append(buffer, static_cast<size_t>(got));
            else if (got == 0 || errno != EINTR)
                owners[i]->read_end.reset();
        }
    }
}

} // namespace

std::variant<CapturedRun, StartFailure> run_captured(const std::string& program,
    const std::vector<std::string>& arguments, const std::string& folder,
    const std::vector<std::string>& extra_environment)
{
    Pipe out;
    Pipe err;
    int out_fds[2];
    int err_fds[2];
    // Close-on-exec keeps the parent's pipe ends out of the program; the copies that dup2 places
    // at descriptors 1 and 2 in the child do not carry the flag.
    if (::pipe2(out_fds, O_CLOEXEC) != 0)
        return failure(errno);
    // Both ends are wrapped immediately, so if the second pipe fails, the early return still
    // closes the first pipe.
    out.read_end.reset(out_fds[0]), out.write_end.reset(out_fds[1]);
    if (::pipe2(err_fds, O_CLOEXEC) != 0)
        return failure(errno);
    err.read_end.reset(err_fds[0]), err.write_end.reset(err_fds[1]);

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // A process group of 0 makes the child the leader of a new group whose id is its own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigfillset(&defaults);
    // SIGKILL and SIGSTOP cannot be caught, so they are removed from the set; every other signal
    // returns to its default action in the child.
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write_end.get(), STDERR_FILENO);
    // An empty folder keeps the parent's working directory.
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // `envp` points into these strings, so `environment` must stay alive until `posix_spawnp`
    // returns.
    std::vector<std::string> environment = merged_environment(extra_environment);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    int error = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // On failure, the `Pipe` destructors close all four descriptors.
    if (error != 0)
        return failure(error);

    // Only the child may hold the write ends, or the reads never see the end.
    out.write_end.reset();
    err.write_end.reset();
    CapturedRun run;
    // Draining comes before waiting: waiting first would leave a child that fills a pipe blocked
    // forever.
    drain(out, err, run);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // For example, exit(3) gives 3, a SIGKILL (9) gives 137, and any other status gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return run;
}

} // namespace tn::platform
