#include "src/render_export/print_browser.h"

#include "src/platform/process.h"
#include "src/platform/tied_child.h"
#include "src/render_export/export_jobs.h"
#include "src/render_export/pinned_browser.h"
#include "src/render_export/road_timings.h"
#include "src/state/folders.h"
#include "src/state/private_folder.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tn::render_export {

namespace {

using Clock = std::chrono::steady_clock;

struct KeptBrowser {
    PrintBrowser browser;
    fs::path exe;
    Clock::time_point last_used;
};

std::mutex& kept_lock()
{
    static std::mutex lock;
    return lock;
}

std::optional<KeptBrowser>& kept_slot()
{
    static std::optional<KeptBrowser> slot;
    return slot;
}

// The browser being started ahead of a job, guarded by kept_lock(). A job
// waits for it instead of starting a second browser, and a close ends it.
struct AheadStart {
    bool running = false;
    int pid = 0; // from the moment it runs until its start ends
    uint64_t round = 0; // a close ends every start begun before it
    std::condition_variable ended; // told when a start ends, kept or not
};

AheadStart& ahead()
{
    static AheadStart state;
    return state;
}

bool is_file(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::optional<fs::path> on_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = folders.find(':');
        std::string_view folder = folders.substr(0, colon);
        if (!folder.empty()) {
            fs::path candidate = fs::path(folder) / name;
            if (is_file(candidate) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos)
            return std::nullopt;
        folders.remove_prefix(colon + 1);
    }
}

// The clearing rule: the recorded cell names only the browser serving the running job.
void clear_recorded(int pid)
{
    uint32_t recorded = static_cast<uint32_t>(pid);
    export_jobs().browser_pid.compare_exchange_strong(recorded, 0);
}

void record(int pid)
{
    export_jobs().browser_pid.exchange(static_cast<uint32_t>(pid));
}

// Whether the child has ended, without reaping it: its process group is still to be killed.
bool has_ended(int pid)
{
    siginfo_t info {};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

// One end for us and one for the browser; sockets rather than pipes, so that
// a write to a browser that has ended fails instead of raising SIGPIPE.
Result<std::pair<UniqueFd, UniqueFd>> channel()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return Error(std::string("devtools pipe: ") + std::strerror(errno));
    return std::pair { UniqueFd(ends[0]), UniqueFd(ends[1]) };
}

bool same_executable(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    fs::path left = fs::weakly_canonical(a, error);
    if (error)
        left = a.lexically_normal();
    fs::path right = fs::weakly_canonical(b, error);
    if (error)
        right = b.lexically_normal();
    return left == right;
}

// Who hears of a browser while it starts: `started` gets its process id as
// soon as it runs and may refuse it (it is then ended at once); `given_up`
// when it failed to answer and is about to be ended.
struct LaunchWatch {
    std::function<bool(int)> started;
    std::function<void(int)> given_up;
};

[[noreturn]] void reap_idle_browser()
{
    while (true) {
        std::this_thread::sleep_for(road_timings().reaper_period);
        std::scoped_lock lock(kept_lock());
        auto& slot = kept_slot();
        if (slot && Clock::now() - slot->last_used > road_timings().idle_limit) {
            PrintBrowser browser = slot->browser;
            slot.reset();
            shutdown_print_browser(browser);
        }
    }
}

void start_reaper()
{
    static std::once_flag reaper;
    std::call_once(reaper, [] { std::thread(reap_idle_browser).detach(); });
}

Result<PrintBrowser> start_browser(const fs::path& exe, const LaunchWatch& watch)
{
    fs::path profile = browser_profile_folder();
    // Only the owner may look into the profile: it holds the pages being printed.
    for (const fs::path& folder : { profile.parent_path().parent_path().parent_path(), profile })
        if (auto made = state::private_folder(folder); !made)
            return Error("create " + folder.string() + ": " + made.error().text());
    std::error_code error;
    // Left by the builds that opened a DevTools port.
    fs::remove(profile / "DevToolsActivePort", error);

    // Background networking and component updates off: printing a note must
    // reach no host but our own print server. DevTools only over the pipe.
    std::vector<std::string> arguments { "--headless=new", "--disable-gpu", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--no-default-browser-check",
        "--disable-extensions", "--hide-scrollbars", "--disable-crash-reporter", "--disable-breakpad",
        "--force-device-scale-factor=1", "--remote-debugging-pipe", "--user-data-dir=" + profile.string(),
        "about:blank" };
    // The browser refuses to run as root inside its sandbox.
    if (::geteuid() == 0)
        arguments.insert(arguments.begin() + 1, "--no-sandbox");
    auto [commands_ours, commands_theirs] = TRY(channel());
    auto [replies_ours, replies_theirs] = TRY(channel());
    auto pid = platform::spawn_tied(exe.string(), arguments, { commands_theirs.get(), replies_theirs.get() });
    if (!pid)
        return Error("start " + exe.string() + ": " + pid.error().text());
    commands_theirs.reset();
    replies_theirs.reset();

    PrintBrowser browser { *pid, std::make_shared<DevToolsPipe>(std::move(commands_ours), std::move(replies_ours)) };
    if (!watch.started(*pid)) {
        platform::kill_group_and_reap(*pid);
        return Error("browser start given up");
    }
    auto version = browser.pipe->call(
        0, browser.pipe->next_id(), "Browser.getVersion", json::Value(json::Object()), {}, road_timings().launch_wait);
    if (version)
        return browser;
    watch.given_up(*pid);
    // A process closes its descriptors a moment before it counts as ended.
    auto deadline = Clock::now() + road_timings().close_wait;
    while (!has_ended(*pid) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string failure
        = has_ended(*pid) ? "browser exited before DevTools opened" : "browser did not answer on its DevTools pipe";
    platform::kill_group_and_reap(*pid);
    return Error(failure);
}

// The start ahead's thread: the browser goes into the kept slot unless a
// close came meanwhile or a browser is kept already; a failure is dropped.
void start_ahead(const fs::path& exe, uint64_t round)
{
    auto current = [round] { return ahead().round == round; };
    auto launched = start_browser(exe,
        { [&](int pid) {
             std::scoped_lock lock(kept_lock());
             if (!current())
                 return false;
             ahead().pid = pid;
             return true;
         },
            [](int) {
                std::scoped_lock lock(kept_lock());
                ahead().pid = 0;
            } });
    std::unique_lock lock(kept_lock());
    ahead().pid = 0;
    bool kept = launched && current() && !kept_slot();
    if (kept)
        kept_slot() = KeptBrowser { *launched, exe, Clock::now() };
    else if (launched) {
        lock.unlock();
        shutdown_print_browser(*launched);
        lock.lock();
    }
    ahead().running = false;
    lock.unlock();
    ahead().ended.notify_all();
    if (kept)
        start_reaper();
}

} // namespace

fs::path browser_profile_folder()
{
    return state::cache_dir("render") / "profile";
}

std::optional<fs::path> find_print_browser(bool may_download)
{
    if (const char* named = std::getenv("TESSARINE_BROWSER"); named && *named && is_file(named))
        return fs::path(named);
    const PinnedBuild& pinned = pinned_build();
    if (pinned.available()) {
        fs::path installed = pinned_executable(pinned);
        if (is_file(installed))
            return installed;
        if (may_download && !std::getenv("TESSARINE_NO_DOWNLOAD"))
            start_pinned_download();
    }
    for (const char* name : { "chromium", "chromium-headless-shell", "google-chrome-stable", "google-chrome",
             "microsoft-edge-stable", "microsoft-edge" })
        if (auto found = on_path(name))
            return found;
    return std::nullopt;
}

Result<PrintBrowser> launch_headless_browser(const fs::path& exe)
{
    // Recorded at once: a cancel while the browser starts kills it, and the wait for its answer ends.
    return start_browser(exe,
        { [](int pid) {
             record(pid);
             return true;
         },
            [](int pid) { clear_recorded(pid); } });
}

Result<PrintBrowser> obtain_print_browser(const fs::path& exe, uint64_t job)
{
    std::optional<KeptBrowser> kept;
    {
        std::unique_lock lock(kept_lock());
        // A browser being started ahead is this job's: waited for rather than
        // joined by a second one. Its start ends within the launch wait.
        auto deadline = Clock::now() + road_timings().launch_wait + road_timings().close_wait;
        while (ahead().running && Clock::now() < deadline) {
            if (job != 0 && export_jobs().cancelled_job.load() == job)
                return Error("export cancelled");
            ahead().ended.wait_for(lock, std::chrono::milliseconds(100));
        }
        kept = std::exchange(kept_slot(), std::nullopt);
    }
    if (kept) {
        if (same_executable(kept->exe, exe)) {
            auto version = kept->browser.pipe->call(0, kept->browser.pipe->next_id(), "Browser.getVersion",
                json::Value(json::Object()), {}, road_timings().reuse_check);
            if (version) {
                record(kept->browser.pid);
                return kept->browser;
            }
        }
        shutdown_print_browser(kept->browser);
    }
    if (auto launched = launch_headless_browser(exe))
        return launched;
    // A launch the user cancelled is not tried again.
    if (job != 0 && export_jobs().cancelled_job.load() == job)
        return Error("export cancelled");
    end_stale_browsers(browser_profile_folder());
    std::this_thread::sleep_for(road_timings().cleanup_pause);
    return launch_headless_browser(exe);
}

void keep_print_browser(PrintBrowser browser, const fs::path& exe)
{
    clear_recorded(browser.pid);
    {
        std::scoped_lock lock(kept_lock());
        if (auto& slot = kept_slot())
            shutdown_print_browser(slot->browser);
        kept_slot() = KeptBrowser { browser, exe, Clock::now() };
    }
    start_reaper();
}

bool start_print_browser_ahead(const fs::path& exe)
{
    uint64_t round = 0;
    {
        std::scoped_lock lock(kept_lock());
        if (kept_slot() || ahead().running)
            return false;
        ahead().running = true;
        round = ahead().round;
    }
    try {
        std::thread(start_ahead, exe, round).detach();
        return true;
    } catch (const std::system_error&) {
        std::scoped_lock lock(kept_lock());
        ahead().running = false;
    }
    ahead().ended.notify_all();
    return false;
}

void kill_browser_process(uint32_t pid)
{
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
}

void shutdown_print_browser(PrintBrowser& browser)
{
    clear_recorded(browser.pid);
    if (browser.pid > 0 && browser.pipe) {
        auto pipe = browser.pipe;
        (void)pipe->send(pipe->next_id(), "Browser.close", json::Value(json::Object()));
        // A browser that is hung or stopped gets no more than the close wait.
        auto deadline = Clock::now() + road_timings().close_wait;
        while (!has_ended(browser.pid) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    platform::kill_group_and_reap(browser.pid);
    browser = {};
}

void close_kept_browser()
{
    // A job still running at exit loses its browser at once.
    kill_browser_process(export_jobs().browser_pid.load());
    std::unique_lock lock(kept_lock());
    // A browser being started ahead is killed, or refused if it has not run
    // yet; either way its start ends within the close wait.
    ++ahead().round;
    kill_browser_process(static_cast<uint32_t>(ahead().pid));
    ahead().ended.wait(lock, [] { return !ahead().running; });
    if (auto& slot = kept_slot()) {
        PrintBrowser browser = slot->browser;
        slot.reset();
        shutdown_print_browser(browser);
    }
}

int kept_browser_pid()
{
    std::scoped_lock lock(kept_lock());
    return kept_slot() ? kept_slot()->browser.pid : 0;
}

void end_stale_browsers(const fs::path& profile)
{
    std::string marker = "--user-data-dir=" + profile.string();
    uid_t me = ::getuid();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        struct stat info { };
        if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != me)
            continue;
        std::ifstream file(entry.path() / "cmdline", std::ios::binary);
        std::string command_line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Arguments are separated by NUL bytes; the marker is one whole argument.
        size_t at = 0;
        bool holds = false;
        while (at < command_line.size()) {
            size_t end = command_line.find('\0', at);
            if (end == std::string::npos)
                end = command_line.size();
            if (std::string_view(command_line).substr(at, end - at) == marker)
                holds = true;
            at = end + 1;
        }
        pid_t pid = static_cast<pid_t>(std::stol(name));
        if (holds && pid != ::getpid())
            ::kill(pid, SIGKILL);
    }
}

} // namespace tn::render_export
