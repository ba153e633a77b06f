#pragma once

// How note files report their changes to git sync. Git sync installs its
// implementation; until then (and in tests, where a recording fake is
// installed) these calls go nowhere. None of them reports a failure: the
// caller relies only on the call having been made.

#include <memory>
#include <string>

namespace tn::note {

class GitSyncHooks {
public:
    virtual ~GitSyncHooks() = default;
    virtual void note_written(const std::string& path) = 0;
    virtual void note_renamed(const std::string& old_path, const std::string& new_path) = 0;
    virtual void note_deleted(const std::string& path) = 0;
};

// Looked up through platform::Installed<GitSyncHooks> at each call.
void git_sync_note_written(const std::string& path);
void git_sync_note_renamed(const std::string& old_path, const std::string& new_path);
void git_sync_note_deleted(const std::string& path);

} // namespace tn::note
