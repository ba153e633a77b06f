#include "src/gitsync/left_out.h"

#include "src/atomic/same_content.h"
#include "src/gitsync/git_runner.h"
#include "src/naming/note_naming.h"

#include <algorithm>
#include <filesystem>

namespace tn::gitsync {

HeldAside hold_left_out(const std::string& top, const std::vector<std::string>& excluded, const std::string& upstream)
{
    HeldAside held;
    if (excluded.empty())
        return held;
    GitRun incoming = git_run(top, { "diff", "--name-only", "HEAD..." + upstream });
    if (!incoming || !incoming->success)
        return held;
    std::vector<std::string> changed = output_lines(incoming->stdout_text);
    for (const std::string& path : excluded)
        if (std::find(changed.begin(), changed.end(), path) != changed.end())
            held.paths.push_back(path);
    if (held.paths.empty())
        return held;
    std::string before = git_stdout(top, { "rev-parse", "-q", "--verify", "refs/stash" });
    Args stash { "stash", "push", "--quiet", "--" };
    stash.insert(stash.end(), held.paths.begin(), held.paths.end());
    (void)git_run(top, stash);
    std::string after = git_stdout(top, { "rev-parse", "-q", "--verify", "refs/stash" });
    held.stashed = !after.empty() && after != before;
    return held;
}

void put_back_left_out(const std::string& top, const HeldAside& held)
{
    if (!held.stashed)
        return;
    Args unstage { "reset", "-q", "--" };
    unstage.insert(unstage.end(), held.paths.begin(), held.paths.end());
    if (git_succeeds(top, { "stash", "pop", "--quiet" })) {
        (void)git_run(top, unstage);
        return;
    }
    // A merge still open (conflicts elsewhere) keeps the incoming version in
    // its index for the merge commit; otherwise HEAD holds it.
    bool merging = git_succeeds(top, { "rev-parse", "-q", "--verify", "MERGE_HEAD" });
    Args incoming { "restore", "--worktree", "--" };
    if (!merging)
        incoming.insert(incoming.begin() + 1, "--source=HEAD");
    for (const std::string& path : held.paths) {
        std::string full = git_path_join(top, path);
        auto copy = naming::free_copy_name(full, "their edits");
        Args restore = incoming;
        restore.push_back(path);
        if (copy && git_succeeds(top, restore)) {
            std::error_code error;
            std::filesystem::rename(full, *copy, error);
        }
        (void)git_run(top, { "restore", "--source=stash@{0}", "--worktree", "--", path });
        // An incoming version that the folder holds already needs no copy.
        std::error_code error;
        if (copy && std::filesystem::exists(*copy, error) && atomic::same_content_beside(*copy))
            std::filesystem::remove(*copy, error);
    }
    if (!merging)
        (void)git_run(top, unstage);
    // Dropped only when every file holds the stashed version again.
    for (const std::string& path : held.paths)
        if (!git_succeeds(top, { "diff", "--quiet", "stash@{0}", "--", path }))
            return;
    (void)git_run(top, { "stash", "drop", "--quiet" });
}

} // namespace tn::gitsync
