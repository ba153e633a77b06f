#pragma once

// The one process-wide sync status that the sync panel shows, the three sync
// events, and the small shared questions: is sync on, and does a path lie in
// the sync folder.

#include "records/app/answers.h"
#include "records/app/settings.h"
#include "src/platform/app_handle.h"

#include <optional>
#include <string>
#include <vector>

namespace tn::gitsync {

using app::GitConflict;
using app::GitSyncStatus;

// The settings as sync reads them, afresh on every call; nothing when they
// cannot be read at all. A missing file gives the defaults (sync off).
std::optional<app::Settings> sync_settings();

// The trimmed `git_sync_dir` when sync is on and a folder is set.
std::optional<std::string> git_sync_folder();

// Paths compared as written: trailing "/" removed. Case is kept, since two
// names that differ in case are two files here.
std::string path_key(const std::string& path);
bool path_in_folder(const std::string& path, const std::string& folder);

GitSyncStatus status_with_state(std::string state);
GitSyncStatus git_sync_status();
GitSyncStatus git_sync_status_snapshot();
void publish_git_sync_status(const GitSyncStatus& status);
void emit_git_sync_changed(const std::vector<std::string>& full_paths);
void emit_git_big_note(uint64_t mb, const std::string& name);

// Texts for the user that the next finished pass shows with its warnings
// (the copies a resolution kept), so a following "ok" does not hide them.
void add_sync_notice(const std::string& text);
std::string take_sync_notices();

// The handle events go through; the first one given stays.
void set_sync_app(platform::AppHandle& app);
bool has_sync_app();

// The JSON forms: the record's compact text (declared key order) and a value.
std::string status_json(const GitSyncStatus& status);
json::Value status_value(const GitSyncStatus& status);

// The local time now as RFC 3339 with its offset, fractions only when not zero.
std::string local_time_rfc3339();

} // namespace tn::gitsync
