#pragma once

// Steps of start-up and shutdown whose areas are built later. Each is the
// call the start-up code makes; until its area lands it does nothing.

#include "src/platform/app_handle.h"
#include "src/state/app_paths.h"

namespace tn::lib {

// Git sync of the notes folder (first pass shortly after start-up).
void start_git_sync(platform::AppHandle& app);
// Hands the application to browser rendering for its download events.
void set_render_app_handle(platform::AppHandle& app);
// The three background jobs: clearing opened files, pruning caches, and the
// PDF text index of the notes on Home.
void start_startup_jobs(platform::AppHandle& app, const state::AppState& paths);
// Closes a headless browser kept for printing, when the event loop ends.
void close_kept_browser();

} // namespace tn::lib
