/*
 * Records, for the whole process, the MIME type and size of each media key and where each
 * registered note keeps its media, and stores new bytes in the cache under their content key.
 * Every lookup copies its answer out under the lock, so callers work on snapshots. locate_media
 * prefers an entry of a registered note and re-reads a changed note before using it. It falls back
 * to the cache file, and store_media_bytes writes bytes only when that lookup finds the key
 * nowhere.
 */
#include "src/media/media_registry.h"

#include "src/atomic/atomic_write.h"
#include "src/media/media_key.h"
#include "src/media/note_media_table.h"

#include <system_error>

namespace tn::media {

namespace fs = std::filesystem;
using atomic::FileError;
using atomic::FileResult;

// A function-local static, built on the first call and shared by every later caller.
MediaRegistry& MediaRegistry::process()
{
    static MediaRegistry registry;
    return registry;
}

// Each key's info overwrites any earlier one. The media info and the note record change under one
// lock, so no lookup sees one without the other.
void MediaRegistry::record_note(const std::string& note_path, RegisteredNote note, const note::MediaTable& infos)
{
    std::scoped_lock lock(m_mutex);
    for (const auto& [key, info] : infos)
        m_media[key] = info;
    m_notes[note_path] = std::move(note);
}

void MediaRegistry::put_info(const std::string& key, note::MediaInfo info)
{
    std::scoped_lock lock(m_mutex);
    m_media[key] = std::move(info);
}

std::optional<note::MediaInfo> MediaRegistry::info(const std::string& key) const
{
    std::scoped_lock lock(m_mutex);
    auto it = m_media.find(key);
    if (it == m_media.end())
        return std::nullopt;
    return it->second;
}

// Freshness is checked as the notes are scanned, so each flag describes the file at the moment of
// this call; a stale note is not re-read here.
std::vector<std::pair<std::string, bool>> MediaRegistry::candidates(const std::string& key) const
{
    std::scoped_lock lock(m_mutex);
    std::vector<std::pair<std::string, bool>> found;
    for (const auto& [path, note] : m_notes)
        if (note.entries.contains(key))
            found.emplace_back(path, note_is_fresh(path, note));
    return found;
}

std::optional<ArchiveMediaEntry> MediaRegistry::entry(const std::string& note_path, const std::string& key) const
{
    std::scoped_lock lock(m_mutex);
    auto note = m_notes.find(note_path);
    if (note == m_notes.end())
        return std::nullopt;
    auto entry = note->second.entries.find(key);
    if (entry == note->second.entries.end())
        return std::nullopt;
    return entry->second;
}

std::optional<RegisteredNote> MediaRegistry::note(const std::string& note_path) const
{
    std::scoped_lock lock(m_mutex);
    auto it = m_notes.find(note_path);
    if (it == m_notes.end())
        return std::nullopt;
    return it->second;
}

// Only the note's entries go; its keys' media info stays, so serve_media can still answer from it.
void MediaRegistry::forget_note(const std::string& note_path)
{
    std::scoped_lock lock(m_mutex);
    m_notes.erase(note_path);
}

bool holds_earned_key(const RegisteredNote& note, const std::string& key)
{
    auto it = note.entries.find(key);
    return it != note.entries.end() && it->second.entry_name == key;
}

bool note_is_fresh(const std::string& note_path, const RegisteredNote& note)
{
    std::error_code error;
    uint64_t size = fs::file_size(note_path, error);
    if (error || size != note.stamp_size)
        return false;
    // A time that cannot be read becomes nothing and is compared as nothing, so a note stamped
    // without a time stays fresh while its size matches and its time stays unreadable.
    auto time = fs::last_write_time(note_path, error);
    std::optional<fs::file_time_type> now_time;
    if (!error)
        now_time = time;
    return now_time == note.stamp_time;
}

MediaLocation locate_media(std::string_view key_view)
{
    if (!is_media_key(key_view))
        return {};
    std::string key(key_view);
    MediaRegistry& registry = MediaRegistry::process();
    for (const auto& [path, fresh] : registry.candidates(key)) {
        // A stale note is read again. Success registers it afresh, possibly under other keys, so
        // the entry is looked up again below; failure forgets the note so later lookups skip it.
        if (!fresh && read_note_full(path).is_error()) {
            registry.forget_note(path);
            continue;
        }
        if (auto entry = registry.entry(path, key))
            return MediaLocation { MediaLocation::Kind::ArchiveEntry, path, *entry };
    }
    // The cache is checked only when no note holds the key, and a failed check counts as missing.
    fs::path cache = media_cache_path(key);
    std::error_code error;
    if (fs::is_regular_file(cache, error))
        return MediaLocation { MediaLocation::Kind::CacheFile, cache, {} };
    return {};
}

FileResult<StoredMediaFacts> store_media_bytes(std::string_view bytes, std::string_view extension_given)
{
    std::string extension = normalize_media_ext(extension_given);
    std::string key = media_key_for_bytes(bytes, extension);
    // Bytes already held by a note or the cache are not written again, but their info is still
    // recorded below.
    if (locate_media(key).kind == MediaLocation::Kind::Missing) {
        fs::path cache = media_cache_path(key);
        fs::path parent = cache.parent_path();
        std::error_code error;
        // An empty parent stands for the working folder.
        fs::create_directories(parent.empty() ? fs::path(".") : parent, error);
        if (error)
            return FileError::os(error.value());
        TRY(atomic::write_file_atomic(cache, bytes, atomic::Backup::No));
    }
    // At most the first 16 bytes are sniffed; substr clamps shorter input.
    std::string mime = media_mime(extension, bytes.substr(0, 16));
    MediaRegistry::process().put_info(key, note::MediaInfo { mime, bytes.size() });
    return StoredMediaFacts { key, mime, bytes.size() };
}

} // namespace tn::media
