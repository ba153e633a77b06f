/*
 * Stores, lists and restores recovery files, each a serialized NotePayload in the application's
 * recovery folder named by a hex key. On write and clear the key is hashed from the note path; on
 * discard and recover it comes from the caller, and is_hex_key limits it to hex digits.
 * list_recovery reads every file back, moves unreadable ones aside and drops stale ones whose note
 * is missing. recover_note turns embedded base64 media into stored media and rewrites the
 * document's keys to match. It then picks a location, saves through save_note_info and deletes the
 * recovery file.
 */
#include "src/note/recovery.h"

#include "records/json/reader.h"
#include "records/text/base64.h"
#include "src/atomic/atomic_write.h"
#include "src/atomic/sha256.h"
#include "src/media/media_registry.h"
#include "src/naming/text_case.h"
#include "src/note/file_times.h"
#include "src/note/note_save.h"
#include "src/state/folders.h"

#include <algorithm>
#include <system_error>

namespace tn::note {

namespace fs = std::filesystem;

namespace {

// 30 days in seconds: 30 × 86,400.
constexpr std::chrono::seconds kMissingNoteKeep { 2'592'000 };

// Only ASCII hex digits pass, so a key carries no separator or dot into the file name built from
// it; an empty key fails.
bool is_hex_key(std::string_view key)
{
    if (key.empty())
        return false;
    return std::all_of(key.begin(), key.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); });
}

void remove_quietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

// symlink_status also counts a marker that is a symbolic link, even a dangling one; a status error
// reads as no marker.
bool has_notebook_marker(const fs::path& folder)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(folder / ".notebook_data", error));
}

// An empty, "." or ".." name becomes "Recovered.note". Taken names get a counter: with
// "Ideas.note" and "Ideas (2).note" present the result is "Ideas (3).note". Numbered names always
// end in ".note", whatever the original extension.
fs::path fallback_target(const fs::path& folder, const fs::path& original)
{
    fs::path name = original.filename();
    if (name.empty() || name == "." || name == "..")
        name = "Recovered.note";
    fs::path target = folder / name;
    std::string stem = naming::lossy_text(name.stem());
    std::error_code error;
    for (uint64_t n = 2; fs::exists(fs::symlink_status(target, error)); ++n)
        target = folder / (stem + " (" + std::to_string(n) + ").note");
    return target;
}

} // namespace

// The hash covers the path text as given, so two spellings of one note get two recovery files.
fs::path recovery_file_name(const fs::path& folder, std::string_view note_path)
{
    return folder / (atomic::sha256_prefix16(note_path) + ".json");
}

Result<fs::path> recovery_file_for_key(const fs::path& folder, std::string_view key)
{
    if (!is_hex_key(key))
        return Error("bad recovery key");
    return folder / (std::string(key) + ".json");
}

// The app folders are created first, and a write failure is reduced to its outermost error. No
// backup is kept, so each write replaces the previous recovery file.
Result<void> write_recovery(const state::AppState& paths, const std::string& note_path, const NotePayload& payload)
{
    auto dirs = state::ensure_app_dirs(paths);
    if (dirs.is_error())
        return dirs.release_error();
    std::string text = write_note_payload(payload);
    auto written = atomic::write_file_atomic(recovery_file_name(paths.recovery, note_path), text, atomic::Backup::No);
    if (written.is_error())
        return written.error().outermost();
    return {};
}

// Removal errors, including a file that is not there, are ignored.
void clear_recovery(const state::AppState& paths, const std::string& note_path)
{
    remove_quietly(recovery_file_name(paths.recovery, note_path));
}

// A bad key is refused; otherwise the call succeeds even if no file existed.
Result<void> discard_recovery(const state::AppState& paths, std::string_view key)
{
    fs::path file = TRY(recovery_file_for_key(paths.recovery, key));
    remove_quietly(file);
    return {};
}

std::vector<app::RecoveryEntry> list_recovery(const state::AppState& paths)
{
    std::vector<app::RecoveryEntry> entries;
    std::error_code error;
    // An unreadable folder gives an empty list; an iteration error ends the listing with what was
    // found so far.
    fs::directory_iterator listing(paths.recovery, error);
    if (error)
        return entries;
    auto now = fs::file_time_type::clock::now();
    for (auto it = listing; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const fs::path& file = it->path();
        if (file.extension() != ".json")
            continue;
        std::error_code time_error;
        fs::file_time_type written = it->last_write_time(time_error);
        if (time_error)
            continue;
        // A file that cannot be read stays in place unlisted; only one that reads but does not
        // parse is moved aside.
        auto bytes = atomic::read_file_bytes(file);
        if (bytes.is_error())
            continue;
        auto payload = read_note_payload(bytes.value());
        if (payload.is_error()) {
            state::move_aside_corrupt(file);
            continue;
        }
        fs::path note_path = payload.value().path;
        std::error_code missing;
        (void)fs::status(note_path, missing);
        bool exists = !missing;
        // A file is deleted only when its note does not exist and the file was last written more
        // than 30 days ago; `written < now` keeps a file dated in the future.
        if (!exists && written < now && now - written > kMissingNoteKeep) {
            remove_quietly(file);
            continue;
        }
        fs::path parent = note_path.parent_path();
        std::error_code folder_error;
        app::RecoveryEntry entry;
        entry.key = naming::lossy_text(file.stem());
        entry.path = payload.value().path;
        entry.title = payload.value().display_title;
        entry.written = format_timestamp_millis(to_timestamp(written));
        entry.exists = exists;
        // folder records whether the note's parent directory exists, the same condition
        // recover_note uses to keep the original path.
        entry.folder = !parent.empty() && fs::is_directory(parent, folder_error);
        entries.push_back(std::move(entry));
    }
    // Sorts on the formatted time text, descending; stable_sort keeps directory order among equal
    // times.
    std::stable_sort(entries.begin(), entries.end(),
        [](const app::RecoveryEntry& a, const app::RecoveryEntry& b) { return a.written > b.written; });
    return entries;
}

Result<app::NewNoteResult> recover_note(const state::AppState& paths, std::string_view key)
{
    fs::path file = TRY(recovery_file_for_key(paths.recovery, key));
    auto bytes = atomic::read_file_bytes(file);
    if (bytes.is_error())
        return Error(bytes.error().message());
    json::Value value = TRY(json::parse(bytes.value()));
    // media_b64 is taken out of the JSON before the payload is read, so read_note_payload_value
    // never sees it.
    json::Value media_b64;
    if (value.is_object()) {
        if (const json::Value* found = value.as_object().find("media_b64")) {
            media_b64 = *found;
            value.as_object().erase("media_b64");
        }
    }
    NotePayload payload = TRY(read_note_payload_value(std::move(value)));

    std::map<std::string, std::string> remap;
    if (media_b64.is_object()) {
        // Entries that are not strings, do not decode or cannot be stored are skipped, and the
        // document keeps their original names.
        for (const auto& [name, encoded] : media_b64.as_object()) {
            if (!encoded.is_string())
                continue;
            auto decoded = text::base64_decode(encoded.as_string());
            if (decoded.is_error())
                continue;
            // The extension without its dot is passed to the store: "pic.png" gives "png", and a
            // name with none gives "bin".
            std::string extension = fs::path(name).extension().string();
            if (!extension.empty())
                extension.erase(0, 1);
            if (extension.empty())
                extension = "bin";
            auto stored = media::store_media_bytes(decoded.value(), extension);
            if (stored.is_error())
                continue;
            remap[name] = stored.value().key;
        }
    }
    remap_media_keys(payload.doc, remap);

    fs::path original = payload.path;
    fs::path target = original;
    std::error_code error;
    // The original path is kept only when its parent folder exists; otherwise the note goes under
    // "Recovered" in the default notes folder with a free name.
    if (original.parent_path().empty() || !fs::is_directory(original.parent_path(), error)) {
        fs::path folder = state::default_notes_dir() / "Recovered";
        fs::create_directories(folder, error);
        if (error)
            return atomic::FileError::os(error.value()).whole();
        target = fallback_target(folder, original);
    }
    payload.path = naming::lossy_text(target);
    // read_only is cleared because save_note_info refuses read-only payloads.
    payload.read_only = false;
    TRY(save_note_info(std::move(payload)));
    // The recovery file is deleted only after the save succeeded; a failed save returns above and
    // leaves it for another try.
    remove_quietly(file);

    app::NewNoteResult result;
    result.path = naming::lossy_text(target);
    fs::path folder = target.parent_path();
    // notebook is set only when the target's folder holds a ".notebook_data" marker.
    if (has_notebook_marker(folder))
        result.notebook = naming::lossy_text(folder);
    return result;
}

} // namespace tn::note
