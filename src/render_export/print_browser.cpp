#include "src/render_export/print_browser.h"

#include "records/json/reader.h"
#include "src/platform/process.h"
#include "src/render_export/devtools_socket.h"
#include "src/render_export/export_jobs.h"
#include "src/render_export/pinned_browser.h"
#include "src/render_export/road_timings.h"
#include "src/state/folders.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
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

// The clearing rule: the recorded cells name only the browser serving the running job.
void clear_recorded(const PrintBrowser& browser)
{
    auto& jobs = export_jobs();
    if (browser.port != 0 && jobs.devtools_port.load() == browser.port) {
        jobs.browser_pid.exchange(0);
        jobs.devtools_port.exchange(0);
    }
}

void record(const PrintBrowser& browser)
{
    export_jobs().browser_pid.exchange(static_cast<uint32_t>(browser.pid));
    export_jobs().devtools_port.exchange(browser.port);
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

} // namespace

fs::path browser_profile_folder()
{
    return state::cache_dir("render") / "profile";
}

std::optional<fs::path> find_print_browser()
{
    if (const char* named = std::getenv("TESSARINE_BROWSER"); named && *named && is_file(named))
        return fs::path(named);
    const PinnedBuild& pinned = pinned_build();
    if (pinned.available()) {
        fs::path installed = pinned_executable(pinned);
        if (is_file(installed))
            return installed;
        if (!std::getenv("TESSARINE_NO_DOWNLOAD"))
            start_pinned_download();
    }
    for (const char* name : { "chromium", "chromium-headless-shell", "google-chrome-stable", "google-chrome",
             "microsoft-edge-stable", "microsoft-edge" })
        if (auto found = on_path(name))
            return found;
    return std::nullopt;
}

std::optional<uint16_t> read_devtools_port_file(const std::string& text)
{
    size_t line_end = text.find('\n');
    if (line_end == std::string::npos)
        return std::nullopt;
    std::string line = text.substr(0, line_end);
    size_t first = line.find_first_not_of(" \t\r\f\v");
    if (first == std::string::npos)
        return std::nullopt;
    line = line.substr(first, line.find_last_not_of(" \t\r\f\v") - first + 1);
    if (!line.empty() && line[0] == '+')
        line.erase(0, 1);
    if (line.empty() || line.size() > 5 || line.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    unsigned long port = std::stoul(line);
    if (port > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(port);
}

Result<PrintBrowser> launch_headless_browser(const fs::path& exe)
{
    fs::path profile = browser_profile_folder();
    std::error_code error;
    fs::create_directories(profile, error);
    if (error)
        return Error("create " + profile.string() + ": " + error.message());
    fs::path port_file = profile / "DevToolsActivePort";
    fs::remove(port_file, error);

    // Background networking and component updates off: printing a note must
    // reach no host but our own print server.
    std::vector<std::string> arguments { "--headless=new", "--disable-gpu", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--no-default-browser-check",
        "--disable-extensions", "--hide-scrollbars", "--disable-crash-reporter", "--disable-breakpad",
        "--force-device-scale-factor=1", "--remote-debugging-port=0", "--user-data-dir=" + profile.string(),
        "about:blank" };
    // The browser refuses to run as root inside its sandbox.
    if (::geteuid() == 0)
        arguments.insert(arguments.begin() + 1, "--no-sandbox");
    auto pid = platform::spawn_quiet(exe.string(), arguments);
    if (!pid)
        return Error("start " + exe.string() + ": " + pid.error().text());

    const RoadTimings& timings = road_timings();
    auto started = Clock::now();
    std::string failure = "browser did not open a DevTools port";
    while (Clock::now() - started < timings.port_wait) {
        std::ifstream file(port_file);
        if (file) {
            std::stringstream text;
            text << file.rdbuf();
            if (auto port = read_devtools_port_file(text.str())) {
                PrintBrowser browser { *pid, *port };
                record(browser);
                return browser;
            }
        }
        if (Clock::now() - started > timings.exit_check && platform::child_has_ended(*pid)) {
            failure = "browser exited before DevTools opened";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    platform::kill_group_and_reap(*pid);
    return Error(failure);
}

Result<PrintBrowser> obtain_print_browser(const fs::path& exe)
{
    std::optional<KeptBrowser> kept;
    {
        std::scoped_lock lock(kept_lock());
        kept = std::exchange(kept_slot(), std::nullopt);
    }
    if (kept) {
        if (same_executable(kept->exe, exe)) {
            auto version = devtools_http(kept->browser.port, "GET", "/json/version");
            if (version && version->status >= 200 && version->status < 300) {
                record(kept->browser);
                return kept->browser;
            }
        }
        shutdown_print_browser(kept->browser);
    }
    if (auto launched = launch_headless_browser(exe))
        return launched;
    end_stale_browsers(browser_profile_folder());
    std::this_thread::sleep_for(road_timings().cleanup_pause);
    return launch_headless_browser(exe);
}

void keep_print_browser(PrintBrowser browser, const fs::path& exe)
{
    clear_recorded(browser);
    {
        std::scoped_lock lock(kept_lock());
        if (auto& slot = kept_slot())
            shutdown_print_browser(slot->browser);
        kept_slot() = KeptBrowser { browser, exe, Clock::now() };
    }
    static std::once_flag reaper;
    std::call_once(reaper, [] { std::thread(reap_idle_browser).detach(); });
}

void close_print_browser(uint16_t port)
{
    if (port == 0)
        return;
    auto version = devtools_http(port, "GET", "/json/version");
    if (!version || version->status < 200 || version->status >= 300)
        return;
    auto body = json::parse(version->body);
    if (!body || !body->is_object())
        return;
    const json::Value* address = body->find("webSocketDebuggerUrl");
    if (!address || !address->is_string())
        return;
    auto connection = devtools_ws_connect(address->as_string());
    if (!connection)
        return;
    (void)connection->send(DevToolsConnection::Kind::Text, R"({"id":1,"method":"Browser.close"})");
}

void kill_browser_process(uint32_t pid)
{
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
}

void shutdown_print_browser(PrintBrowser& browser)
{
    clear_recorded(browser);
    close_print_browser(browser.port);
    platform::kill_group_and_reap(browser.pid);
    browser = {};
}

void close_kept_browser()
{
    std::scoped_lock lock(kept_lock());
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
