#pragma once

// The user's choice for one conflicted file, and the undo of a commit the
// remote refused as too big.

#include "records/result.h"
#include "src/gitsync/sync_status.h"

#include <optional>
#include <string>
#include <vector>

namespace tn::gitsync {

Result<GitSyncStatus> git_sync_resolve(const std::string& path, const std::string& choice);
// A copy "<stem> (my edits).<ext>" (then " (my edits 2)" ...) beside the file;
// answers the copy's file name, or nothing when another file in the folder
// holds the same bytes already.
Result<std::optional<std::string>> keep_copy_of_edits(const std::string& full_path);
// The incoming version of a conflicted file, written inside the git folder as
// "<stem> (their edits).<ext>" for the user to look at; answers its full path.
Result<std::string> git_sync_incoming_version(const std::string& path);
// The incoming side of a conflicted file (index stage 3) written beside it as
// "<stem> (their edits).<ext>"; answers the copy's file name, or nothing when
// the note or another file in the folder holds the same bytes already.
Result<std::optional<std::string>> keep_incoming_copy(
    const std::string& top, const std::string& rel, const std::string& full);
std::optional<std::string> find_conflicted_entry(
    const std::string& top, const std::vector<std::string>& relative, const std::string& path);
Result<void> git_undo_to_upstream(const std::string& top);
std::vector<std::string> big_staged_files(const std::string& top, const std::vector<std::string>& relative);

// The command work: undo, then a pass; "Sync github is off." when off.
Result<GitSyncStatus> git_sync_undo_big_task();

// What git_sync_check answers: code and detail of the failure that stopped
// the check, and the remote's address without credentials.
struct GitRemoteCheck {
    std::string code;
    std::string detail;
    std::string remote;
};
GitRemoteCheck git_sync_check_task(const std::string& folder);
std::string remote_check_json(const GitRemoteCheck& check);

} // namespace tn::gitsync
