#pragma once

// The checklist: one per-user list of tasks and notes, stored as a plain
// Markdown file the user may edit anywhere, exchanged with its window as
// JSON text. The older checklist.json is read once and migrated.

#include "records/app/state_files.h"
#include "records/result.h"
#include "src/state/app_paths.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tn::checklist {

// The settings' checklist_path when not blank, else checklist.md in the
// application folder.
std::filesystem::path checklist_md_path(const state::AppState& paths);

// "# Checklist\n\n" and one line per item with printable text.
Result<std::string> checklist_to_markdown(std::string_view json_text);
app::ChecklistDoc checklist_from_markdown(std::string_view markdown, uint64_t clock_ns);
std::string checklist_to_json(const app::ChecklistDoc& doc);

// The window's two commands. Loading never fails: no checklist at all is
// the empty text.
std::string checklist_load(const state::AppState& paths);
Result<void> checklist_save(const state::AppState& paths, std::string_view json_text);

} // namespace tn::checklist
