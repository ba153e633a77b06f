#pragma once

// Where every medium's bytes lie. The process-wide MediaRegistry holds the
// MIME type and size of each key seen, and for each registered note the
// place of each of its media inside the archive. One lock guards both
// tables; it is held only for lookups and updates, never while a file is
// read or written.

#include "records/note/media_info.h"
#include "src/atomic/file_error.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tn::media {

struct ArchiveMediaEntry {
    // Uncompressed and contiguous in the file: readable in place.
    bool stored = false;
    // Absolute position of the first data byte; meaningful when stored.
    uint64_t data_offset = 0;
    // The name in the archive (differs from the key for older-form names).
    std::string entry_name;
    uint64_t size = 0;
};

struct RegisteredNote {
    uint64_t stamp_size = 0;
    std::optional<std::filesystem::file_time_type> stamp_time;
    std::map<std::string, ArchiveMediaEntry> entries;
};

struct MediaLocation {
    enum class Kind { Missing, CacheFile, ArchiveEntry };
    Kind kind = Kind::Missing;
    // The cache file, or the note holding the entry.
    std::filesystem::path path;
    ArchiveMediaEntry entry;
};

class MediaRegistry {
public:
    static MediaRegistry& process();

    // Records a note read whole (replacing an earlier record of the path)
    // and every media key's info.
    void record_note(const std::string& note_path, RegisteredNote note, const note::MediaTable& infos);
    void put_info(const std::string& key, note::MediaInfo info);
    std::optional<note::MediaInfo> info(const std::string& key) const;
    // Notes whose entries hold the key, with whether each is fresh (its file
    // has the stamp's size and last-write time).
    std::vector<std::pair<std::string, bool>> candidates(const std::string& key) const;
    std::optional<ArchiveMediaEntry> entry(const std::string& note_path, const std::string& key) const;
    std::optional<RegisteredNote> note(const std::string& note_path) const;
    void forget_note(const std::string& note_path);

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, note::MediaInfo> m_media;
    std::unordered_map<std::string, RegisteredNote> m_notes;
};

// The note holds the key under an entry of that very name, whose bytes hash
// to it (so they may be shared under the key, say through the cache).
bool holds_earned_key(const RegisteredNote& note, const std::string& key);

// The file's size and last-write time as a registration stamps them.
bool note_is_fresh(const std::string& note_path, const RegisteredNote& note);

// Missing for a key that is not well formed or found nowhere; an entry of a
// registered note (read again first when it changed); else the cache file.
MediaLocation locate_media(std::string_view key);

struct StoredMediaFacts {
    std::string key;
    std::string mime;
    uint64_t size = 0;
};

// Writes the bytes to the cache under their key unless the key is already
// located (in a note or the cache), and records the key's info.
atomic::FileResult<StoredMediaFacts> store_media_bytes(std::string_view bytes, std::string_view extension);

} // namespace tn::media
