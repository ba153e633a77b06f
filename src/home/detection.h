#pragma once

// Notebook detection: walks folders for notebooks (folders holding
// ".notebook_data") and loose ".note" files that are not on Home yet,
// reporting progress as it goes. Paths are "/"-separated texts compared
// exactly, letter case included.

#include "records/app/answers.h"
#include "records/app/args.h"
#include "records/app/home.h"
#include "src/state/app_paths.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tn::home {

using ProgressSink = std::function<void(const app::DetectProgress&)>;

struct DetectLimits {
    uint64_t entries = 300000;
    size_t results = 2000;
    std::optional<std::chrono::steady_clock::time_point> deadline;
};

// Never fails: unreadable folders are passed over, a limit ends the walk
// with what was found. `not_entered` are mount points of file systems the
// walk keeps out of (pseudo, remote and removable ones).
std::vector<app::DetectedItem> detect_notebooks(const std::vector<std::string>& roots,
    const std::vector<std::string>& ignored, const std::vector<std::string>& home_paths, const DetectLimits& limits,
    const ProgressSink& progress, const std::set<std::string>& not_entered = {});

// In order, each non-empty path that neither equals nor lies inside one kept
// before; kept paths inside a later one are dropped. Exact comparison.
std::vector<std::string> outermost_roots(const std::vector<std::string>& candidates);

// The environment variable, trimmed and stripped of surrounding double
// quotes; nothing when unset, not UTF-8 or empty.
std::optional<std::string> env_path(const char* name);

// The user's folder (USERPROFILE, else the home folder) and its Downloads,
// then the OneDrive variables when set; only those that exist, nested ones
// collapsed.
std::vector<std::string> detection_user_folders();

// One mount of /proc/self/mounts.
struct Mount {
    std::string point;
    std::string type;
};
std::vector<Mount> parse_mounts(std::string_view mounts_text);
std::vector<Mount> read_mounts();
// Mount points of local disk file systems, "/" first; pseudo, remote and
// removable ones (under /media and /run/media) left out.
std::vector<std::string> fixed_drives(const std::vector<Mount>& mounts);
// Every mount point fixed_drives leaves out, which the walk does not enter.
std::set<std::string> left_out_mounts(const std::vector<Mount>& mounts);

// The two scans as the commands run them: Home and ignored.json loaded,
// the roots and limits of the quick and the full scan.
Result<std::vector<app::DetectedItem>> detect_notes_task(const state::AppState& paths, const ProgressSink& progress);
Result<std::vector<app::DetectedItem>> detect_notes_full_scan_task(
    const state::AppState& paths, const ProgressSink& progress);

} // namespace tn::home
