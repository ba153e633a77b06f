/*
 * Keeps one process-wide sync status behind a mutex, hands out copies of it, and sends it and the
 * other sync events through an app handle that is set once. Readers call git_sync_status, which
 * reports "off" whenever the settings give no sync folder and otherwise returns the stored status.
 * Writers call publish_git_sync_status, which replaces the stored value under the lock and then
 * emits it as "git-sync". Events are dropped until set_sync_app has supplied a handle. Notices
 * build up in a separately locked string until take_sync_notices empties it.
 */
#include "src/gitsync/sync_status.h"

#include "records/json/reader.h"
#include "records/text/ascii.h"
#include "src/atomic/atomic_write.h"
#include "src/gitsync/git_runner.h"
#include "src/state/app_paths.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <system_error>
#include <utility>

namespace tn::gitsync {

namespace {

std::mutex g_status_mutex;
// A function-local static, so the initial "idle" status exists on first use whatever the static
// initialisation order is. Callers must hold g_status_mutex while they touch it.
GitSyncStatus& stored_status()
{
    static GitSyncStatus status = status_with_state("idle");
    return status;
}

// Null until set_sync_app runs. It is atomic so emit can read it from any thread without taking
// the status lock.
std::atomic<platform::AppHandle*> g_sync_app { nullptr };

void emit(std::string_view event, const json::Value& payload)
{
    // With no handle yet, the event is dropped, not queued.
    if (platform::AppHandle* app = g_sync_app.load())
        app->emit(event, payload, platform::EventTarget::Everywhere);
}

} // namespace

std::optional<app::Settings> sync_settings()
{
    auto path = state::app_paths().settings;
    std::error_code missing;
    // The error_code overload keeps a stat failure from throwing. Such a failure makes exists
    // return false, so it gives the defaults just like a missing file.
    if (!std::filesystem::exists(path, missing))
        return app::default_settings();
    auto bytes = atomic::read_file_bytes(path);
    // A file that exists but cannot be read or parsed yields nullopt, which git_sync_folder treats
    // as sync off.
    if (!bytes)
        return std::nullopt;
    auto settings = app::read_settings(bytes.value());
    if (!settings)
        return std::nullopt;
    return settings.release_value();
}

std::optional<std::string> git_sync_folder()
{
    auto settings = sync_settings();
    if (!settings || !settings->git_sync || !settings->git_sync_dir)
        return std::nullopt;
    // A folder made only of spaces counts as unset.
    std::string folder(text::trim_ascii_space(*settings->git_sync_dir));
    if (folder.empty())
        return std::nullopt;
    return folder;
}

std::string path_key(const std::string& path)
{
    std::string key = path;
    // Only trailing slashes are removed, so "a/b//" becomes "a/b" and a path made only of slashes
    // becomes empty.
    while (!key.empty() && key.back() == '/')
        key.pop_back();
    return key;
}

bool path_in_folder(const std::string& path, const std::string& folder)
{
    std::string key = path_key(path);
    std::string base = path_key(folder);
    if (key == base)
        return true;
    // The check on the character after the prefix keeps siblings that share the prefix out. With
    // folder "/repo", the path "/repo/x" matches, but "/repository" fails because its character
    // after "/repo" is not '/'.
    return key.size() > base.size() && key.compare(0, base.size(), base) == 0 && key[base.size()] == '/';
}

GitSyncStatus status_with_state(std::string state)
{
    GitSyncStatus status;
    status.state = std::move(state);
    return status;
}

GitSyncStatus git_sync_status_snapshot()
{
    // Returns a copy taken under the lock, so a caller never sees a status while it is being
    // written.
    std::scoped_lock lock(g_status_mutex);
    return stored_status();
}

GitSyncStatus git_sync_status()
{
    // The settings are read again on every call, so turning sync off shows as "off" at the next
    // query.
    if (!git_sync_folder())
        return status_with_state("off");
    GitSyncStatus snapshot = git_sync_status_snapshot();
    // A stored "off" is turned into "idle" once a folder is configured, and the change is
    // published so listeners see it too.
    if (snapshot.state == "off") {
        snapshot.state = "idle";
        publish_git_sync_status(snapshot);
    }
    return snapshot;
}

void publish_git_sync_status(const GitSyncStatus& status)
{
    {
        // The lock is released before emitting, so the emit call runs without g_status_mutex held.
        std::scoped_lock lock(g_status_mutex);
        stored_status() = status;
    }
    emit("git-sync", status_value(status));
}

namespace {
std::mutex g_notices_mutex;
std::string g_notices;
} // namespace

void add_sync_notice(const std::string& text)
{
    std::scoped_lock lock(g_notices_mutex);
    // Notices are joined by one space, and the first one gets no leading space.
    g_notices += (g_notices.empty() ? "" : " ") + text;
}

std::string take_sync_notices()
{
    std::scoped_lock lock(g_notices_mutex);
    // Returns everything gathered and leaves the buffer empty in one locked step, so a notice is
    // never taken twice.
    return std::exchange(g_notices, {});
}

void emit_git_sync_changed(const std::vector<std::string>& full_paths)
{
    // An empty list sends no event.
    if (full_paths.empty())
        return;
    json::Array paths;
    for (const std::string& path : full_paths)
        paths.emplace_back(path);
    emit("git-sync-changed", json::Value(std::move(paths)));
}

void emit_git_big_note(uint64_t mb, const std::string& name)
{
    json::Object payload;
    payload.set("mb", json::Value(mb));
    payload.set("name", json::Value(name));
    emit("git-big-note", json::Value(std::move(payload)));
}

void set_sync_app(platform::AppHandle& app)
{
    platform::AppHandle* none = nullptr;
    // Only a null handle is replaced, so the first handle given stays and later calls do nothing.
    g_sync_app.compare_exchange_strong(none, &app);
}

bool has_sync_app()
{
    return g_sync_app.load() != nullptr;
}

std::string status_json(const GitSyncStatus& status)
{
    return app::write_answer(status);
}

json::Value status_value(const GitSyncStatus& status)
{
    // Goes through the text form and back; a parse failure gives a default json::Value.
    auto value = json::parse(status_json(status));
    return value ? value.release_value() : json::Value();
}

std::string local_time_rfc3339()
{
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The milliseconds within the current second, from 0 to 999.
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    // localtime_r is the POSIX reentrant form. It also fills tm_gmtoff, which gives the offset
    // below.
    localtime_r(&seconds, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    std::string text = date;
    // The fraction is trimmed of trailing zeros: 120 ms gives ".12", 5 ms gives ".005", and 0 ms
    // adds nothing.
    if (millis != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(millis));
        text += fraction;
        while (text.back() == '0')
            text.pop_back();
    }
    // The offset is in seconds east of UTC. For example, 19800 gives "+05:30" and -18000 gives
    // "-05:00".
    long offset = local.tm_gmtoff;
    char zone[32];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 3600,
        (std::labs(offset) % 3600) / 60);
    return text + zone;
}

} // namespace tn::gitsync
