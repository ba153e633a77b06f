#pragma once

// Notes damaged on this computer (cut short, unreadable) are never pushed,
// so the other computers keep the good version; here the synced version can
// be put back, with the damaged file kept beside it until the user removes it.

#include "records/result.h"

#include <string>
#include <vector>

namespace tn::gitsync {

// The damaged notes of the sync folder that have a synced version: full
// paths. None when sync is off or the folder is no repository.
std::vector<std::string> git_sync_damaged_notes();

// Writes the synced version (this computer's last commit) over the damaged
// note at `path`, after moving the damaged file to "<stem> (damaged).<ext>"
// beside it; answers that copy's full path.
Result<std::string> git_sync_restore_synced(const std::string& path);

} // namespace tn::gitsync
