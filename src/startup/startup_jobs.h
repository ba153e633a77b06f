#pragma once

// The background jobs started once at the end of set-up: clearing the copies
// of opened media, pruning caches, and asking for the PDF index of Home.
// Each is a thread body that reports nothing and ignores every failure.

#include "src/platform/app_handle.h"

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace tn::startup {

// Removes "Tessarine open files" from the private temporary folder when it
// is a folder (a file or link of that name stays), without following links.
void clear_open_files_temp();

// Old files of the chat, downloads, AI-notebook and brief-attachment caches,
// then media cache files older than 30 days that no recovery file names.
void prune_caches_at_start();

// In the AI notebook's cache folder: the old files of "up-" folders, and
// "src-" files last written more than 604,800 whole seconds before `now`.
void prune_ai_notebook_cache(const std::filesystem::path& folder, std::chrono::system_clock::time_point now);

// Waits, then asks the PDF index gate to index Home. `app` may be null.
void index_home_pdfs_later(platform::AppHandle* app, std::chrono::seconds delay = std::chrono::seconds(25));

// Every well-formed media key that follows "media/" in the recovery files.
std::set<std::string> media_keys_in_recovery(const std::filesystem::path& recovery_folder);
// The media keys found in one text.
void collect_media_keys(std::string_view text, std::set<std::string>& keys);

// The three jobs on detached threads of their own.
void start_startup_jobs(platform::AppHandle* app);

} // namespace tn::startup
