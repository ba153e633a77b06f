#pragma once

// One sync pass: finish an open merge, make sure a branch exists, prepare
// the managed files, keep big files out, commit, fetch, merge, push.

#include "src/gitsync/git_runner.h"
#include "src/gitsync/sync_status.h"

#include <string>
#include <variant>
#include <vector>

namespace tn::gitsync {

inline constexpr uint64_t warning_size = 52'428'800; // 50 MiB
inline constexpr uint64_t exclusion_size = 99'614'720; // 95 MiB
inline constexpr long stale_lock_seconds = 300;

struct StepDone {
    std::string warnings;
};
struct StepConflicts {
    std::vector<GitConflict> conflicts;
    // The merge driver's text naming the objects changed on both sides.
    std::string detail;
};
using StepOutcome = std::variant<StepDone, StepConflicts, GitError>;

StepOutcome git_sync_step(const std::string& sync_folder);

// One record per conflicted file, with the times of the last local and the
// last incoming change; same order as the list.
std::vector<GitConflict> build_git_conflicts(const std::string& top, const std::vector<std::string>& relative);

// The size check of the changed files: the messages joined by one blank,
// and the paths (relative, "/") that must stay out of the commit.
struct SizeCheck {
    std::string warnings;
    std::vector<std::string> excluded;
};
SizeCheck check_sizes(const std::string& top);

// The files git status lists as added or changed (not deleted), relative.
std::vector<std::string> changed_files(const std::string& top);
// A note file below the size limit that does not open: it stays out of the
// sync, and its synced version can be restored (damaged_notes.h).
bool is_damaged_note(const std::string& top, const std::string& relative);

// "%Y. %m. %d. - %H:%M" in local time.
std::string commit_message_now();

} // namespace tn::gitsync
