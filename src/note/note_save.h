#pragma once

// Saving and loading notes as the editor edits them (NotePayload). A save
// takes the note's save lock, streams a new archive beside the note, keeps
// a backup of the old file when granted one, renames, re-registers the note
// and tells git sync. Loading registers the archive's media and answers the
// payload.

#include "records/note/payload.h"
#include "records/result.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tn::note {

// What a save answers.
struct SavedNote {
    std::string path;
    std::string title;
    bool empty_named = false;
    std::string created;
    std::string modified;
    // The file as written, for the next save's comparison.
    std::optional<DiskStamp> disk_stamp;
    // Where the version found on disk was kept, when the file had changed
    // since the payload's stamp (see disk_guard.h).
    std::optional<std::string> changed_on_disk_copy;
};

// One lock per note, keyed by the path Unicode lower-cased with "/" as "\",
// so two spellings of one note never save at once. Entries live for the
// process.
class NoteSaveLocks {
public:
    static NoteSaveLocks& process();
    static std::string key_for(std::string_view path);
    std::shared_ptr<std::mutex> lock_for(std::string_view path);

private:
    std::mutex m_mutex;
    std::unordered_map<std::string, std::shared_ptr<std::mutex>> m_locks;
};

// When each note last had a backup: a backup is granted on the first save
// of a run and then at most once every 600 s.
class NoteBackupTimes {
public:
    using Clock = std::chrono::steady_clock;
    static NoteBackupTimes& process();
    // True (and the time recorded) when a backup is due now.
    bool grant(const std::filesystem::path& note, Clock::time_point now = Clock::now());

private:
    std::mutex m_mutex;
    std::map<std::filesystem::path, Clock::time_point> m_last;
};

// Rewrites `media` of top-level image, pdf and file objects and the string
// "media" of top-level raw objects through the map.
void remap_media_keys(NoteDocument& document, const std::map<std::string, std::string>& remap);

// The save (no existence check: recover_note saves to new paths too). A
// payload with a disk stamp is guarded: a file changed since is kept beside
// the note before the payload replaces it.
Result<SavedNote> save_note_info(NotePayload payload);
// The load, with the file's disk stamp; errors are shown with their causes.
Result<NotePayload> load_note(const std::string& path);

std::string saved_note_json(const SavedNote& saved);

} // namespace tn::note
