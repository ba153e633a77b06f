#pragma once

// updates.json: the release notes recorded before an update is installed,
// announced once by the version they describe, and kept as a short history.

#include "records/app/state_files.h"
#include "records/result.h"
#include "src/state/app_paths.h"

#include <compare>
#include <optional>
#include <string_view>
#include <vector>

namespace tn::state {

// Numeric pieces compared in turn ("v1.2" == "1.2.0", "1.10" > "1.9"); a
// piece too large for 64 bits counts as 0, a text without digits as 0.
std::strong_ordering compare_versions(std::string_view a, std::string_view b);

// A missing or damaged file reads as an empty log (left in place for the
// next write to replace). Notes older than 1.2.0 are dropped, and the file
// is rewritten when any were (a failed write is ignored).
app::UpdateLog read_update_log(const AppState& paths);
// Creates the application folders, then replaces the file atomically.
Result<void> write_update_log(const AppState& paths, const app::UpdateLog& log);

// The three commands' bodies.
std::vector<app::UpdateNote> update_note_history(const AppState& paths);
Result<void> record_update_note(
    const AppState& paths, std::string_view version, std::string_view notes, std::string_view date);
Result<std::optional<app::UpdateNote>> take_update_announcement(const AppState& paths, std::string_view running);

} // namespace tn::state
