#pragma once

// What the note and notebook commands do: create, rename, date and delete
// notes; create notebooks and change their separators, name, description
// and cover; and list a folder's most recent notes for Home. Each runs to
// its end in the call; what was done before a later step failed stays done.

#include "records/app/answers.h"
#include "records/app/notebook_data.h"
#include "records/home_item.h"
#include "records/result.h"
#include "src/state/app_paths.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tn::notebook {

Result<app::NoteSummary> create_note(const std::filesystem::path& notebook);
Result<std::string> create_blank_note(const state::AppState& paths);
Result<std::string> create_notebook(
    const state::AppState& paths, const std::filesystem::path& parent, std::string_view name);

// Renames to the cleaned title, unique in the folder (never replacing an
// entry), and keeps the notebook's separators pointing at the note.
Result<std::string> rename_note_file(const std::filesystem::path& path, std::string_view title);
// The rename, then git sync and Home follow it (a Home failure is ignored).
Result<std::string> rename_note(const state::AppState& paths, const std::string& path, std::string_view new_title);
// Today's date before the title (alone for an untitled note), renamed like
// rename_note.
Result<std::string> add_today_title(
    const state::AppState& paths, const std::string& path, const std::optional<std::string>& format);
// To the trash only; never a permanent delete.
Result<void> delete_note(const std::string& path);

Result<void> save_separators(const std::filesystem::path& folder, const app::Separators& separators);
Result<void> set_notebook_meta(const state::AppState& paths, const std::string& path,
    const std::optional<std::string>& name, const std::optional<std::string>& description);
Result<void> set_notebook_cover(
    const state::AppState& paths, const std::filesystem::path& folder, std::string_view image_b64);

// Every notebook or note item (groups entered at any depth) whose path is
// `old_path` gets `new_path`; true when any changed.
bool replace_home_path(std::vector<HomeItem>& items, std::string_view old_path, std::string_view new_path);
// A file: itself; a folder: its ".note" files, newest first, at most `limit`.
std::vector<app::RecentNote> list_note_entries(const std::filesystem::path& path, size_t limit);
app::RecentNote file_entry(const std::filesystem::path& path, std::filesystem::file_time_type modified);

// rename(2) that fails instead of replacing an existing entry.
Result<void> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace tn::notebook
