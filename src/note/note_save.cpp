/*
 * Saves an editor payload as a note archive and keeps the process-wide state that saving needs.
 * save_note_info folds objects that do not read into the document. Then, under a per-note mutex
 * from NoteSaveLocks, it stamps the metadata, serializes the JSON and finds the old "media/"
 * entries the new document drops. It copies those to the media cache and hands everything to
 * write_note_streaming, with a guard that keeps a version changed on disk. NoteBackupTimes decides
 * whether the old file gets a backup, and a save that drops media always gets one. Git sync hears
 * of the note and any kept copy only after the lock is released and the write succeeded.
 */
#include "src/note/note_save.h"

#include "records/app/answers.h"
#include "records/unique_fd.h"
#include "src/archive/note_zip.h"
#include "src/atomic/atomic_write.h"
#include "src/media/media_key.h"
#include "src/media/media_registry.h"
#include "src/media/note_media_table.h"
#include "src/naming/note_naming.h"
#include "src/naming/text_case.h"
#include "src/note/disk_guard.h"
#include "src/note/git_sync_hooks.h"
#include "src/note/note_archive.h"
#include "src/note/note_stream_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <system_error>
#include <unistd.h>
#include <unordered_set>

namespace tn::note {

namespace fs = std::filesystem;
using atomic::FileError;
using atomic::FileResult;

namespace {

// Minimum gap between granted backups of one note, counted from the last grant rather than from
// the last save.
constexpr std::chrono::seconds kBackupInterval { 600 };

// True only when fs::status reports no error; the status value it returns is not looked at.
bool can_query(const fs::path& path)
{
    std::error_code error;
    (void)fs::status(path, error);
    return !error;
}

// Empty when the old file cannot be queried or opened as an archive, so such a save finds no
// dropped media and no previous entries to protect.
std::set<std::string> previous_media_names(const fs::path& path)
{
    std::set<std::string> names;
    if (!can_query(path))
        return names;
    auto zip = archive::NoteZip::open(path);
    if (zip.is_error())
        return names;
    for (const archive::ZipEntryInfo& info : zip.value().entries())
        if (info.name.starts_with("media/"))
            names.insert(info.name);
    return names;
}

// Diagnostic line on stderr only; nothing is returned, so callers carry on after it.
void warn(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stderr);
}

// Decompresses one entry of the old archive into the media cache (temporary
// file, then rename), so that bytes a save drops stay reachable by key.
FileResult<void> copy_entry_to_cache(archive::NoteZip& zip, const std::string& name)
{
    fs::path cache = media::media_cache_path(name);
    std::error_code error;
    fs::create_directories(cache.parent_path(), error);
    if (error)
        return FileError::os(error.value());
    std::optional<size_t> entry = zip.find(name);
    if (!entry)
        return FileError("no entry " + name + " in the old archive");
    fs::path temp = atomic::temp_path_for(cache);
    UniqueFd descriptor(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!descriptor)
        return FileError("create temp " + naming::lossy_text(temp), FileError::os(errno));
    int write_error = 0;
    // Returning false stops the stream at the first short or failed write; errno can be 0 after a
    // short write, so EIO is recorded then to keep write_error non-zero.
    auto streamed = zip.stream(*entry, [&](std::string_view piece) {
        if (::write(descriptor.get(), piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) {
            write_error = errno ? errno : EIO;
            return false;
        }
        return true;
    });
    // A stream error is reported ahead of a write error; either way the descriptor is closed
    // before the partial temporary file is removed.
    if (streamed.is_error() || write_error != 0) {
        descriptor.reset();
        fs::remove(temp, error);
        return streamed.is_error() ? streamed.release_error() : FileError::os(write_error);
    }
    if (auto flushed = atomic::flush_and_close(std::move(descriptor)); flushed.is_error()) {
        fs::remove(temp, error);
        return flushed;
    }
    // The cache path is touched only by this rename of the flushed temporary file.
    return atomic::replace_with_retries(temp, cache);
}

// An undo after a save that dropped a picture (or moving the object to
// another note) must still find its bytes; the old archive is about to be
// replaced, so dropped media are copied to the cache first. Failures cost
// only that safety net.
void preserve_dropped_media(
    const fs::path& note, const std::set<std::string>& previous, const std::vector<std::string>& referenced)
{
    // The old archive is opened lazily, at most once, and only if some dropped name actually needs
    // copying.
    std::optional<archive::NoteZip> zip;
    std::optional<media::RegisteredNote> registered = media::MediaRegistry::process().note(note.string());
    for (const std::string& name : previous) {
        // binary_search needs `referenced` sorted; the caller builds it from a std::set, which
        // iterates in order. Names still referenced and names that are not media keys are skipped.
        if (std::binary_search(referenced.begin(), referenced.end(), name) || !media::is_media_key(name))
            continue;
        // Only bytes that earned their key go to the shared cache under it.
        if (!registered || !media::holds_earned_key(*registered, name))
            continue;
        std::error_code error;
        // Bytes already in the cache are not copied again; if exists fails it returns false and
        // the copy is attempted anyway.
        if (fs::exists(media::media_cache_path(name), error))
            continue;
        // If the old archive will not open, one warning is printed and all remaining names are
        // given up.
        if (!zip) {
            auto opened = archive::NoteZip::open(note);
            if (opened.is_error()) {
                warn(
                    "keeping dropped media of " + naming::lossy_text(note) + " failed: " + opened.error().chain_text());
                return;
            }
            zip.emplace(opened.release_value());
        }
        // A failed copy only warns and moves on to the next dropped name.
        if (auto copied = copy_entry_to_cache(*zip, name); copied.is_error())
            warn("keeping dropped " + name + " of " + naming::lossy_text(note)
                + " failed: " + copied.error().chain_text());
    }
}

// Stem of the saved path as lossy text; it becomes the answer's title.
std::string file_stem_text(const fs::path& path)
{
    return naming::lossy_text(path.stem());
}

} // namespace

// A function-local static, so the one instance is built on first use and shared by every save in
// the process.
NoteSaveLocks& NoteSaveLocks::process()
{
    static NoteSaveLocks locks;
    return locks;
}

// For example "C:/Notes/Plan.note" and "c:\notes\plan.note" both give "c:\notes\plan.note", so
// they share one mutex.
std::string NoteSaveLocks::key_for(std::string_view path)
{
    std::string key = naming::unicode_lower(path);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

// m_mutex guards only the map; operator[] inserts an empty slot on a path's first use, which is
// filled with a new mutex. The caller locks the returned mutex after m_mutex is released, so a
// long save does not block lookups for other notes.
std::shared_ptr<std::mutex> NoteSaveLocks::lock_for(std::string_view path)
{
    std::string key = key_for(path);
    std::scoped_lock lock(m_mutex);
    auto& slot = m_locks[key];
    if (!slot)
        slot = std::make_shared<std::mutex>();
    return slot;
}

// Same function-local singleton as NoteSaveLocks::process.
NoteBackupTimes& NoteBackupTimes::process()
{
    static NoteBackupTimes times;
    return times;
}

// Keyed by the path exactly as given, without the lower-casing used for save locks. Example:
// granted at 0 s, a save at 599 s is refused and the time stays 0; at 600 s it is granted and the
// time becomes 600 s.
bool NoteBackupTimes::grant(const fs::path& note, Clock::time_point now)
{
    std::scoped_lock lock(m_mutex);
    auto it = m_last.find(note);
    if (it != m_last.end() && now - it->second < kBackupInterval)
        return false;
    m_last[note] = now;
    return true;
}

// Only values present in the map change; everything else is left as is. Example: with {"a.png" →
// "k1"}, an image whose media is "a.png" becomes "k1", and one with "b.png" stays.
void remap_media_keys(NoteDocument& document, const std::map<std::string, std::string>& remap)
{
    if (remap.empty())
        return;
    auto apply = [&](std::string& media) {
        if (auto it = remap.find(media); it != remap.end())
            media = it->second;
    };
    for (CanvasObject& object : document.canvas.objects.readable) {
        if (auto* image = std::get_if<ImageObject>(&object))
            apply(image->media);
        else if (auto* pdf = std::get_if<PdfObject>(&object))
            apply(pdf->media);
        else if (auto* file = std::get_if<FileObject>(&object))
            apply(file->media);
    }
    // Raw objects are rewritten only when they are JSON objects whose "media" member is a string.
    for (json::Value& raw : document.canvas.objects.unreadable) {
        if (!raw.is_object())
            continue;
        json::Value* media = raw.as_object().find("media");
        if (media && media->is_string()) {
            if (auto it = remap.find(media->as_string()); it != remap.end())
                *media = json::Value(it->second);
        }
    }
}

// A read-only payload is refused before any lock, file or media is touched. table_keys records the
// keys the payload's media table lists, for the missing-media check below.
Result<SavedNote> save_note_info(NotePayload payload)
{
    if (payload.read_only)
        return Error("This note was written by a newer Tessarine; it opens read-only.");
    fs::path path = payload.path;
    std::unordered_set<std::string> table_keys;
    for (const auto& [key, info] : payload.media)
        table_keys.insert(key);

    NoteDocument document = std::move(payload.doc);
    // Objects the editor sent that do not read would otherwise vanish behind
    // a successful save; they are kept after the front end's own list.
    std::vector<json::Value> raw = std::move(payload.unknown_objects);
    // The payload's list goes first and the document's own unreadable objects are appended after
    // it; only the latter trigger the warning.
    if (!document.canvas.objects.unreadable.empty()) {
        warn("save of " + payload.path + ": keeping " + std::to_string(document.canvas.objects.unreadable.size())
            + " canvas object(s) that do not read");
        for (json::Value& value : document.canvas.objects.unreadable)
            raw.push_back(std::move(value));
    }
    document.canvas.objects.unreadable = std::move(raw);

    // The mutex is looked up by payload.path before locking, so every spelling that key_for maps
    // together waits on the same one.
    std::shared_ptr<std::mutex> note_lock = NoteSaveLocks::process().lock_for(payload.path);
    FileResult<void> written;
    std::optional<fs::path> kept_copy;
    std::optional<DiskStamp> written_stamp;
    // Runs on the finished new file, as late as possible before the rename,
    // so that a version written by someone else meanwhile is kept too.
    auto guard = [&](const fs::path& temp) -> FileResult<void> {
        // Both outputs are captured by reference: kept_copy says where a changed on-disk version
        // was put, and written_stamp comes from the temporary file, which is what the note becomes
        // after the rename. A failure of either stops the save before the rename.
        auto kept = keep_changed_on_disk(path, payload.disk_stamp, temp);
        if (kept.is_error())
            return FileError("the note changed on disk since it was opened, and that version could not be kept",
                kept.release_error());
        kept_copy = kept.release_value();
        written_stamp = TRY(stamp_file(temp));
        return {};
    };
    {
        // Everything from the version check to the re-read after writing runs under the note's
        // mutex, so two saves of one note cannot interleave reading the old archive and replacing
        // it.
        std::scoped_lock lock(*note_lock);
        if (document.version > 1)
            return Error(newer_version_text(document.version));
        // The result is discarded; the call runs for its effect on the existing file, here before
        // media are located and again after a successful write.
        if (can_query(path))
            (void)media::read_note_full(payload.path);

        // Metadata is set before serialization so note_json carries the new modified time, app
        // version and format.
        document.meta.modified = timestamp_now();
        document.meta.app_version = std::string(app_version);
        document.format = std::string(note_format);
        std::string note_json = note_json_writer(document);

        std::set<std::string> referenced_set = referenced_media_keys(document);
        std::vector<std::string> referenced(referenced_set.begin(), referenced_set.end());
        // Only keys that are both referenced and listed in the payload's media table are checked;
        // if either set is empty the check is skipped. The first missing key fails the save with
        // "media-missing: <key>" before anything is written.
        if (!referenced.empty() && !table_keys.empty()) {
            for (const std::string& key : referenced) {
                if (table_keys.contains(key) && media::locate_media(key).kind == media::MediaLocation::Kind::Missing)
                    return Error("media-missing: " + key);
            }
        }

        std::set<std::string> previous = previous_media_names(path);
        // grant runs on every save and records a time only when it returns true; a save that drops
        // media is backed up even when refused here, without restarting the 600 s window.
        bool backup = NoteBackupTimes::process().grant(path);
        bool drops = false;
        // A drop is any old "media/" name not among the referenced keys; with no previous names
        // nothing is dropped.
        for (const std::string& name : previous)
            if (!referenced_set.contains(name))
                drops = true;
        if (drops) {
            backup = true;
            preserve_dropped_media(path, previous, referenced);
        }

        // `previous` lets the writer refuse to lose old entries that are still referenced but
        // could not be read.
        written = write_note_streaming(
            path, backup ? atomic::Backup::Yes : atomic::Backup::No, note_json, referenced, previous, guard);
        if (written.is_ok())
            (void)media::read_note_full(payload.path);
    }
    // Errors are returned only after the lock is released, with their whole cause chain.
    if (written.is_error())
        return written.error().whole();

    git_sync_note_written(payload.path);
    if (kept_copy)
        git_sync_note_written(kept_copy->string());
    // A path without a stem gives an empty title, and empty_named is then false.
    std::string stem = path.has_stem() ? file_stem_text(path) : std::string();
    return SavedNote {
        payload.path,
        stem,
        !stem.empty() && naming::is_untitled_name(stem),
        format_timestamp_millis(document.meta.created),
        format_timestamp_millis(document.meta.modified),
        std::move(written_stamp),
        kept_copy ? std::optional<std::string>(kept_copy->string()) : std::nullopt,
    };
}

// Maps the save's answer field for field into the NoteCreated reply.
std::string saved_note_json(const SavedNote& saved)
{
    return app::write_answer(app::NoteCreated { saved.path, saved.title, saved.empty_named, saved.created,
        saved.modified, saved.disk_stamp, saved.changed_on_disk_copy });
}

} // namespace tn::note
