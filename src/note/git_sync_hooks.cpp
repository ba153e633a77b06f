/*
 * Forwards note write, rename and delete events to whatever GitSyncHooks implementation is
 * installed at the moment of each call, and drops the event when none is installed.
 */
#include "src/note/git_sync_hooks.h"

#include "src/platform/installed.h"

namespace tn::note {

void git_sync_note_written(const std::string& path)
{
    if (auto hooks = platform::Installed<GitSyncHooks>::get())
        hooks->note_written(path);
}

void git_sync_note_renamed(const std::string& old_path, const std::string& new_path)
{
    if (auto hooks = platform::Installed<GitSyncHooks>::get())
        hooks->note_renamed(old_path, new_path);
}

void git_sync_note_deleted(const std::string& path)
{
    if (auto hooks = platform::Installed<GitSyncHooks>::get())
        hooks->note_deleted(path);
}

} // namespace tn::note
