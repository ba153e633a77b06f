/*
 * Runs the start-up housekeeping on detached threads: one clears the temporary copies of opened
 * files, one prunes the cache folders and old media, and one waits before asking for the Home PDF
 * index. Pruning relies on state::prune_old_files for plain folders and walks the AI-notebook
 * cache itself. The media keys named by recovery files are gathered first and handed to the media
 * prune. No job reports anything; each failed lookup, read or removal is skipped.
 */
#include "src/startup/startup_jobs.h"

#include "src/atomic/atomic_write.h"
#include "src/attachments/attachments.h"
#include "src/media/media_key.h"
#include "src/media/media_store.h"
#include "src/naming/text_case.h"
#include "src/search/pdf_index.h"
#include "src/state/app_paths.h"
#include "src/state/folders.h"
#include "src/state/home_file.h"

#include <cctype>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tn::startup {

namespace fs = std::filesystem;

namespace {

// Passed to prune_old_files, which compares ages in whole seconds.
constexpr uint64_t kCacheDays = 7;
constexpr uint64_t kMediaDays = 30;
// Seven days in seconds (7 × 86,400), for "src-" files, which are judged here rather than by
// prune_old_files.
constexpr int64_t kSourceSeconds = 604'800;

// The characters a media key may hold; collect_media_keys stops a run at the first other one, such
// as a quote or a space.
bool is_key_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '/';
}

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

void start_detached(void (*body)(platform::AppHandle*), platform::AppHandle* app)
{
    // Creating a thread can throw std::system_error; the job is then dropped and start-up goes on.
    try {
        std::thread(body, app).detach();
    } catch (...) {
    }
}

// More than a week since the last write, in whole seconds; a time in
// the future never qualifies.
bool source_is_old(const struct stat& info, std::chrono::system_clock::time_point now)
{
    // Rebuilds the write time at nanosecond precision from st_mtim so the difference to `now` can
    // be cut to whole seconds.
    auto written
        = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    // A future write time gives a negative count, which never exceeds the limit; a file exactly
    // 604,800 seconds old stays.
    return std::chrono::duration_cast<std::chrono::seconds>(now - written).count() > kSourceSeconds;
}

} // namespace

void prune_ai_notebook_cache(const fs::path& folder, std::chrono::system_clock::time_point now)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return;
    // Incrementing with an error code ends the walk at an unreadable entry instead of throwing.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return;
        const fs::path& entry = it->path();
        std::string name = naming::lossy_text(entry.filename());
        struct stat info { };
        // lstat does not follow links, so a link named "up-…" is not a folder and is never
        // entered.
        if (::lstat(entry.c_str(), &info) != 0)
            continue;
        if (starts_with(name, "up-") && S_ISDIR(info.st_mode))
            state::prune_old_files(entry, kCacheDays);
        else if (starts_with(name, "src-") && source_is_old(info, now))
            (void)::unlink(entry.c_str()); // refuses folders, which stay
    }
}

void clear_open_files_temp()
{
    auto temp = attachments::private_temp_folder();
    if (!temp)
        return;
    fs::path folder = temp.value() / "Tessarine open files";
    struct stat info { };
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void collect_media_keys(std::string_view text, std::set<std::string>& keys)
{
    constexpr std::string_view marker = "media/";
    // The run starts at the marker itself, whose letters and slash are key characters, so
    // is_media_key sees text beginning "media/". Searching again from at + 1 also checks a marker
    // found inside an earlier run.
    for (size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
        size_t end = at;
        while (end < text.size() && is_key_char(text[end]))
            ++end;
        std::string_view run = text.substr(at, end - at);
        if (media::is_media_key(run))
            keys.emplace(run);
    }
}

std::set<std::string> media_keys_in_recovery(const fs::path& recovery_folder)
{
    std::set<std::string> keys;
    std::error_code error;
    fs::directory_iterator it(recovery_folder, error);
    if (error)
        return keys;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        auto bytes = atomic::read_file_bytes(it->path());
        // Skips files that cannot be read and files that lossy conversion would change, that is,
        // text that is not valid UTF-8.
        if (!bytes || naming::lossy_utf8(bytes.value()) != bytes.value())
            continue;
        collect_media_keys(bytes.value(), keys);
    }
    return keys;
}

void prune_caches_at_start()
{
    state::prune_old_files(state::cache_dir("chat"), kCacheDays);
    state::prune_old_files(state::cache_dir("downloads"), kCacheDays);
    // The AI-notebook cache mixes folders and files, so it gets its own walk, given the current
    // time.
    prune_ai_notebook_cache(state::cache_dir("gnb"), std::chrono::system_clock::now());
    // rmdir below removes briefs only when it is empty, after its attachments folder has been
    // pruned and removed.
    fs::path briefs = state::default_notes_dir() / "briefs";
    state::prune_old_files(briefs / "attachments", kCacheDays);
    (void)::rmdir(briefs.c_str());
    // The recovery keys are gathered before the prune runs.
    media::prune_media_cache(kMediaDays, media_keys_in_recovery(state::app_paths().recovery));
}

void index_home_pdfs_later(platform::AppHandle* app, std::chrono::seconds delay)
{
    std::this_thread::sleep_for(delay);
    state::AppState paths = state::app_paths();
    auto home = state::load_home(paths);
    if (!home)
        return;
    // Home is loaded only after the delay, so changes made meanwhile are seen; a failed load skips
    // the index.
    search::start_pdf_index_if_due(app, paths, std::move(home.value().items));
}

void start_startup_jobs(platform::AppHandle* app)
{
    // Lambdas without captures convert to the plain function pointer start_detached takes; only
    // the indexing job uses the handle.
    start_detached([](platform::AppHandle*) { clear_open_files_temp(); }, app);
    start_detached([](platform::AppHandle*) { prune_caches_at_start(); }, app);
    start_detached([](platform::AppHandle* handle) { index_home_pdfs_later(handle); }, app);
}

} // namespace tn::startup
