#include "src/gitsync/note_tracking.h"

#include "records/text/ascii.h"
#include "src/gitsync/git_runner.h"
#include "src/gitsync/pass_runner.h"
#include "src/gitsync/sync_pass.h"
#include "src/gitsync/sync_status.h"
#include "src/note/git_sync_hooks.h"
#include "src/platform/installed.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace tn::gitsync {

namespace {

// Guards the three collections together.
std::mutex g_note_tracking;
std::set<std::string> g_open_notes;
std::set<std::string> g_changed_notes;
std::map<std::string, uint64_t> g_pending_syncs;
std::atomic<uint64_t> g_change_generation { 0 };

// Never held together with g_note_tracking.
std::mutex g_big_notes_mutex;
std::set<std::string> g_big_notes_warned;

class NotYetPdfCopies final : public PdfCopies {
public:
    Result<void> update_pdf_copy(const std::string&, const std::string&, bool) override
    {
        return Error("PDF copies are not available in this version of Tessarine yet.");
    }
};

class TrackingHooks final : public note::GitSyncHooks {
public:
    void note_written(const std::string& path) override { git_sync_note_written(path); }
    void note_renamed(const std::string& old_path, const std::string& new_path) override
    {
        git_sync_note_renamed(old_path, new_path);
    }
    void note_deleted(const std::string& path) override { git_sync_note_deleted(path); }
};

std::string file_name_of(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

bool ends_with(const std::string& text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void refresh_pdf_copy_before_sync(const std::string& path)
{
    auto settings = sync_settings();
    if (!settings || !settings->pdf_copies)
        return;
    auto folder = git_sync_folder();
    if (!folder || !path_in_folder(path, *folder) || ends_with(text::ascii_lower(path), ".notebook_data"))
        return;
    auto updated = pdf_copies()->update_pdf_copy(*folder, path, settings->pdf_copies_slides);
    if (!updated) {
        GitSyncStatus status = git_sync_status_snapshot();
        status.detail = "PDF copy of " + file_name_of(path) + " failed: " + updated.error().text();
        publish_git_sync_status(status);
    }
}

void delayed_note_sync(std::string key, std::string path, uint64_t generation)
{
    std::this_thread::sleep_for(sync_delays().note);
    {
        std::scoped_lock lock(g_note_tracking);
        auto pending = g_pending_syncs.find(key);
        if (pending == g_pending_syncs.end() || pending->second != generation || g_open_notes.count(key))
            return;
        g_pending_syncs.erase(pending);
    }
    refresh_pdf_copy_before_sync(path);
    (void)run_git_sync();
}

void schedule_note_sync(const std::string& path)
{
    std::string key = path_key(path);
    auto folder = git_sync_folder();
    if (!folder) {
        std::scoped_lock lock(g_note_tracking);
        g_changed_notes.erase(key);
        return;
    }
    uint64_t generation = g_change_generation.fetch_add(1);
    bool start = false;
    {
        std::scoped_lock lock(g_note_tracking);
        bool was_changed = g_changed_notes.erase(key) > 0;
        if (was_changed && path_in_folder(path, *folder)) {
            g_pending_syncs[key] = generation;
            start = true;
        }
    }
    if (start)
        std::thread(delayed_note_sync, key, path, generation).detach();
}

} // namespace

std::shared_ptr<PdfCopies> pdf_copies()
{
    if (auto installed = platform::Installed<PdfCopies>::get())
        return installed;
    static const std::shared_ptr<PdfCopies> fallback = std::make_shared<NotYetPdfCopies>();
    return fallback;
}

void git_sync_note_written(const std::string& path)
{
    std::string key = path_key(path);
    if (auto folder = git_sync_folder(); folder && path_in_folder(path, *folder)) {
        struct stat info { };
        if (::stat(path.c_str(), &info) == 0 && static_cast<uint64_t>(info.st_size) >= warning_size) {
            bool first;
            {
                std::scoped_lock lock(g_big_notes_mutex);
                first = g_big_notes_warned.insert(key).second;
            }
            if (first)
                emit_git_big_note(static_cast<uint64_t>(info.st_size) >> 20, file_name_of(path));
        }
    }
    bool open;
    {
        std::scoped_lock lock(g_note_tracking);
        g_changed_notes.insert(key);
        open = g_open_notes.count(key) > 0;
    }
    if (!open)
        schedule_note_sync(path);
}

void git_sync_note_deleted(const std::string& path)
{
    std::string key = path_key(path);
    {
        std::scoped_lock lock(g_note_tracking);
        g_changed_notes.insert(key);
        g_open_notes.erase(key);
    }
    schedule_note_sync(path);
}

void git_sync_note_renamed(const std::string& old_path, const std::string& new_path)
{
    auto settings = sync_settings();
    auto folder = git_sync_folder();
    if (settings && folder && settings->pdf_copies && path_in_folder(old_path, *folder))
        (void)pdf_copies()->update_pdf_copy(*folder, old_path, false);
    std::scoped_lock lock(g_note_tracking);
    g_changed_notes.erase(path_key(old_path));
    g_changed_notes.insert(path_key(new_path));
}

void git_sync_note_opened(const std::string& path)
{
    std::string key = path_key(path);
    std::scoped_lock lock(g_note_tracking);
    g_pending_syncs.erase(key);
    g_open_notes.insert(key);
}

void git_sync_note_closed(const std::string& path)
{
    {
        std::scoped_lock lock(g_note_tracking);
        g_open_notes.erase(path_key(path));
    }
    schedule_note_sync(path);
}

void clear_pending_syncs()
{
    std::scoped_lock lock(g_note_tracking);
    g_pending_syncs.clear();
}

void install_note_hooks()
{
    static std::once_flag once;
    std::call_once(once, [] { platform::Installed<note::GitSyncHooks>::set(std::make_shared<TrackingHooks>()); });
}

void reset_note_tracking_for_tests()
{
    {
        std::scoped_lock lock(g_big_notes_mutex);
        g_big_notes_warned.clear();
    }
    std::scoped_lock lock(g_note_tracking);
    g_open_notes.clear();
    g_changed_notes.clear();
    g_pending_syncs.clear();
}

} // namespace tn::gitsync
