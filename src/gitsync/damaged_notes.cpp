/*
 * Finds notes in the git sync folder that are damaged locally but still present in the last
 * commit, and restores one of them. Both public functions find the repository top through
 * sync_top, which yields nothing when no sync folder is set or it lies outside a repository.
 * Restoring moves the damaged file aside under a free "damaged" copy name, checks the committed
 * version out over it, and announces both paths.
 */
#include "src/gitsync/damaged_notes.h"

#include "src/gitsync/git_runner.h"
#include "src/gitsync/sync_pass.h"
#include "src/gitsync/sync_status.h"
#include "src/naming/note_naming.h"

#include <filesystem>

namespace tn::gitsync {

namespace {

bool has_synced_version(const std::string& top, const std::string& relative)
{
    // git cat-file -e exits 0 only when HEAD holds an object at that relative path, so a note
    // never committed has no synced version.
    return git_succeeds(top, { "cat-file", "-e", "HEAD:" + relative });
}

std::optional<std::string> sync_top()
{
    auto folder = git_sync_folder();
    if (!folder)
        return std::nullopt;
    auto root = git_repo_root(*folder);
    if (root.is_error())
        return std::nullopt;
    return root.release_value();
}

} // namespace

std::vector<std::string> git_sync_damaged_notes()
{
    std::vector<std::string> damaged;
    auto top = sync_top();
    if (!top)
        return damaged;
    for (const std::string& relative : changed_files(*top))
        if (is_damaged_note(*top, relative) && has_synced_version(*top, relative))
            damaged.push_back(git_path_join(*top, relative));
    return damaged;
}

Result<std::string> git_sync_restore_synced(const std::string& path)
{
    auto top = sync_top();
    if (!top)
        return Error("Sync github is off.");
    if (!path_in_folder(path, *top) || path_key(path) == path_key(*top))
        return Error("This note is not in the sync folder.");
    // After checking the path lies inside the top and is not the top itself, relative is the text
    // after the top's key and its separator.
    std::string relative = path_key(path).substr(path_key(*top).size() + 1);
    if (!is_damaged_note(*top, relative))
        return Error("This note is not damaged.");
    if (!has_synced_version(*top, relative))
        return Error("This note has no synced version.");

    std::string full = git_path_join(*top, relative);
    std::optional<std::filesystem::path> copy = naming::free_copy_name(full, "damaged");
    if (!copy)
        return Error("Could not keep the damaged file.");
    std::error_code error;
    std::filesystem::rename(full, *copy, error);
    if (error)
        return Error("Could not keep the damaged file: " + error.message());
    // If checkout fails, the damaged file is moved back so the note is not left missing; the
    // rename's own error is not reported.
    if (!git_succeeds(*top, { "checkout", "HEAD", "--", relative })) {
        std::filesystem::rename(*copy, full, error);
        return Error("Could not restore the synced version.");
    }
    emit_git_sync_changed({ full, copy->string() });
    return copy->string();
}

} // namespace tn::gitsync
