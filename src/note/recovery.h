#pragma once

// Recovery files: the unsaved state of one open note, kept outside the note
// in the application folder's "recovery" as "<key>.json" (the key: the first
// 16 hex digits of the SHA-256 of the note path's text, exactly as given).

#include "records/app/answers.h"
#include "records/note/payload.h"
#include "records/result.h"
#include "src/state/app_paths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tn::note {

std::filesystem::path recovery_file_name(const std::filesystem::path& folder, std::string_view note_path);
// Any non-empty run of ASCII hex digits, else "bad recovery key".
Result<std::filesystem::path> recovery_file_for_key(const std::filesystem::path& folder, std::string_view key);

Result<void> write_recovery(const state::AppState& paths, const std::string& note_path, const NotePayload& payload);
void clear_recovery(const state::AppState& paths, const std::string& note_path);
Result<void> discard_recovery(const state::AppState& paths, std::string_view key);

// Newest first. A file that does not read as a payload is moved aside
// ("<name>.corrupt-<time>") rather than deleted, and a file whose note
// changed later is still listed: only the user throws unsaved work away.
// Files of notes missing for more than 30 days are deleted.
std::vector<app::RecoveryEntry> list_recovery(const state::AppState& paths);

// Saves the recovered payload at its own path when that folder exists, else
// under "Recovered" in the default notes folder, and deletes the file.
Result<app::NewNoteResult> recover_note(const state::AppState& paths, std::string_view key);

} // namespace tn::note
