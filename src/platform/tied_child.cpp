#include "src/platform/tied_child.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tn::platform {

namespace {

std::string os_error(int error_number)
{
    return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

// The kernel sends the parent-death signal when the *thread* that forked
// ends, not the process. Jobs run on pool threads that may come and go, so
// every fork happens on this one thread, which lives as long as the process.
class ForkThread {
public:
    static ForkThread& instance()
    {
        static ForkThread* thread = new ForkThread(); // never destroyed: it must outlive every caller
        return *thread;
    }

    Result<int> run(const std::function<Result<int>()>& task)
    {
        std::unique_lock lock(m_lock);
        m_free.wait(lock, [&] { return !m_task; });
        m_task = &task;
        m_result.reset();
        m_ready.notify_all();
        m_done.wait(lock, [&] { return m_result.has_value(); });
        Result<int> result = std::move(*m_result);
        m_result.reset();
        m_task = nullptr;
        m_free.notify_all();
        return result;
    }

private:
    ForkThread()
    {
        std::thread([this] { loop(); }).detach();
    }

    [[noreturn]] void loop()
    {
        while (true) {
            std::unique_lock lock(m_lock);
            m_ready.wait(lock, [&] { return m_task && !m_result; });
            const auto* task = m_task;
            lock.unlock();
            Result<int> result = (*task)();
            lock.lock();
            m_result.emplace(std::move(result));
            m_done.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_ready;
    std::condition_variable m_done;
    std::condition_variable m_free;
    const std::function<Result<int>()>* m_task = nullptr;
    std::optional<Result<int>> m_result;
};

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void become_child(
    const char* program, char* const* argv, const std::vector<int>& inherited, pid_t parent, int null_fd, int report_fd)
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the signal was armed.
    if (::getppid() != parent)
        ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::signal(signal, SIG_DFL);
    // Out of the range 3 + i, where the inherited ends go.
    report_fd = ::fcntl(report_fd, F_DUPFD_CLOEXEC, 3 + static_cast<int>(inherited.size()) + 1);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(null_fd, STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
    // Move the inherited ends out of the way first, so that placing one
    // at 3 + i never overwrites another still to be placed.
    int moved[16];
    size_t count = inherited.size() < 16 ? inherited.size() : 16;
    for (size_t i = 0; i < count; ++i)
        moved[i] = ::fcntl(inherited[i], F_DUPFD_CLOEXEC, 3 + static_cast<int>(count) + 1);
    for (size_t i = 0; i < count; ++i)
        ::dup2(moved[i], 3 + static_cast<int>(i)); // dup2 clears close-on-exec on the copy
    ::execve(program, argv, environ);
    int error = errno;
    (void)!::write(report_fd, &error, sizeof error);
    ::_exit(127);
}

} // namespace

Result<int> spawn_tied(
    const std::string& program, const std::vector<std::string>& arguments, const std::vector<int>& inherited)
{
    if (inherited.size() > 16)
        return Error("too many descriptors for the child");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::function<Result<int>()> task = [&]() -> Result<int> {
        int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null_fd < 0)
            return Error(os_error(errno));
        // The exec's failure comes back through this pipe; a successful exec closes it.
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) {
            int error = errno;
            ::close(null_fd);
            return Error(os_error(error));
        }
        pid_t parent = ::getpid();
        pid_t pid = ::fork();
        if (pid == 0)
            become_child(program.c_str(), argv.data(), inherited, parent, null_fd, report[1]);
        int fork_error = errno;
        ::close(report[1]);
        ::close(null_fd);
        if (pid < 0) {
            ::close(report[0]);
            return Error(os_error(fork_error));
        }
        int exec_error = 0;
        ssize_t got = 0;
        while ((got = ::read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) { }
        ::close(report[0]);
        if (got == static_cast<ssize_t>(sizeof exec_error)) {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
            return Error(os_error(exec_error));
        }
        return static_cast<int>(pid);
    };
    return ForkThread::instance().run(task);
}

} // namespace tn::platform
