#pragma once

// Passes run one at a time; a request during a run becomes one more pass,
// and every outcome becomes the published status.

#include "src/gitsync/sync_status.h"
#include "src/platform/app_handle.h"

#include <chrono>

namespace tn::gitsync {

GitSyncStatus run_git_sync();

// Start-up: remembers the handle for events, publishes "off" when sync is
// off, else runs a first pass shortly after (on a thread of its own).
void start_git_sync(platform::AppHandle& app);

// The waits of start-up (1.5 s) and of a note's delayed sync (120 s).
struct SyncDelays {
    std::chrono::milliseconds startup { 1500 };
    std::chrono::milliseconds note { 120'000 };
};
SyncDelays sync_delays();
void set_sync_delays_for_tests(SyncDelays delays);

// How many passes ran in this process (for tests and diagnostics).
uint64_t passes_run();

} // namespace tn::gitsync
