#include "src/gitsync/resolve.h"

#include "records/json/writer.h"
#include "src/atomic/same_content.h"
#include "src/gitsync/git_runner.h"
#include "src/gitsync/metadata_files.h"
#include "src/gitsync/pass_runner.h"
#include "src/gitsync/sync_pass.h"
#include "src/naming/note_naming.h"

#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace tn::gitsync {

namespace {

constexpr const char* sync_off_text = "Sync github is off.";

bool exists(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0;
}

std::string json_string(const std::string& text)
{
    return json::write_compact(json::Value(text));
}

} // namespace

std::optional<std::string> find_conflicted_entry(
    const std::string& top, const std::vector<std::string>& relative, const std::string& path)
{
    std::string wanted = path_key(path);
    for (const std::string& entry : relative)
        if (path_key(git_path_join(top, entry)) == wanted)
            return entry;
    return std::nullopt;
}

Result<std::optional<std::string>> keep_copy_of_edits(const std::string& full_path)
{
    std::filesystem::path full(full_path);
    if (atomic::same_content_beside(full))
        return std::optional<std::string>();
    if (full.parent_path().empty())
        return Error("No folder.");
    std::optional<std::filesystem::path> copy = naming::free_copy_name(full, "my edits");
    if (!copy)
        return Error("Could not keep a copy of your edits.");
    std::error_code error;
    std::filesystem::copy_file(full, *copy, std::filesystem::copy_options::none, error);
    if (error)
        return Error(error.message());
    return std::optional<std::string>(copy->filename().string());
}

namespace {

// The incoming side of a conflicted file (index stage 3) written to `target`
// by git itself: the blob is a note archive, not text to pass through a string.
Result<void> write_incoming_version(const std::string& top, const std::string& rel, const std::filesystem::path& target)
{
    GitRun written = git_run(top, { "checkout-index", "--stage=3", "--temp", "--", rel });
    if (written.is_error() || !written->success)
        return Error("Could not keep a copy of the other version.");
    std::string temp = git_path_join(top, written->stdout_text.substr(0, written->stdout_text.find('\t')));
    std::error_code error;
    std::filesystem::rename(temp, target, error);
    if (error) {
        std::filesystem::remove(temp, error);
        return Error("Could not keep a copy of the other version.");
    }
    return {};
}

// The sync folder's top folder and the conflicted entry that `path` names.
Result<std::pair<std::string, std::string>> conflicted_entry(const std::string& path)
{
    auto folder = git_sync_folder();
    if (!folder)
        return Error(sync_off_text);
    auto root = git_repo_root(*folder);
    if (root.is_error())
        return Error(root.error().detail.empty() ? root.error().code : root.error().detail);
    std::string top = root.release_value();
    auto rel = find_conflicted_entry(top, git_conflicted_files(top), path);
    if (!rel)
        return Error("This file has no conflict anymore.");
    return std::pair { top, *rel };
}

} // namespace

Result<std::optional<std::string>> keep_incoming_copy(
    const std::string& top, const std::string& rel, const std::string& full)
{
    std::optional<std::filesystem::path> copy = naming::free_copy_name(full, "their edits");
    if (!copy)
        return Error("Could not keep a copy of the other version.");
    TRY(write_incoming_version(top, rel, *copy));
    // The note itself or an earlier copy holds these bytes already.
    if (atomic::same_content_beside(*copy)) {
        std::error_code error;
        std::filesystem::remove(*copy, error);
        return std::optional<std::string>();
    }
    return std::optional<std::string>(copy->filename().string());
}

Result<std::string> git_sync_incoming_version(const std::string& path)
{
    auto [top, rel] = TRY(conflicted_entry(path));
    if (!git_succeeds(top, { "cat-file", "-e", ":3:" + rel }))
        return Error("The other computer renamed or deleted this file.");
    // Inside the git folder: never part of the notes, never committed.
    std::filesystem::path folder = git_stdout(top, { "rev-parse", "--absolute-git-dir" });
    if (folder.empty())
        return Error("Could not keep a copy of the other version.");
    folder /= "tessarine-versions";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::path name = std::filesystem::path(rel).filename();
    std::filesystem::path target = folder / (name.stem().string() + " (their edits)" + name.extension().string());
    TRY(write_incoming_version(top, rel, target));
    return target.string();
}

Result<GitSyncStatus> git_sync_resolve(const std::string& path, const std::string& choice)
{
    const auto [top, rel] = TRY(conflicted_entry(path));
    std::string full = git_path_join(top, rel);
    if (choice != "mine" && choice != "theirs")
        return Error("Unknown choice.");

    // The side not chosen is written beside the file before anything in the
    // repository changes, so neither computer's edits end up in history only.
    // The program's state files get no copies (metadata_files.h).
    std::string name = std::filesystem::path(full).filename().string();
    bool copies = !is_metadata_file(rel);
    std::string mine = exists(full) ? git_stdout(top, { "hash-object", "--", rel }) : "";
    std::string theirs = git_stdout(top, { "rev-parse", "-q", "--verify", ":3:" + rel });
    std::string notice;
    std::vector<std::string> restored;
    if (choice == "mine") {
        if (copies && !theirs.empty() && theirs != mine) {
            if (auto copy = TRY(keep_incoming_copy(top, rel, full)))
                notice = "The other computer's version of " + name + " is kept as " + *copy + ".";
        }
        TRY(exists(full) ? git_ok(top, { "add", "--", rel }) : git_ok(top, { "rm", "--quiet", "--", rel }));
        // A note kept against the other computer deleting its notebook
        // brings the notebook's data back with it.
        if (exists(full))
            restored = restore_notebook_data(top, rel);
    } else {
        if (copies && !mine.empty() && mine != theirs) {
            if (auto copy = TRY(keep_copy_of_edits(full)))
                notice = "Your version of " + name + " is kept as " + *copy + ".";
            if (theirs.empty())
                notice
                    += std::string(notice.empty() ? "" : " ") + "The other computer renamed or deleted " + name + ".";
        }
        if (!theirs.empty()) {
            TRY(git_ok(top, { "checkout", "--theirs", "--", rel }));
            TRY(git_ok(top, { "add", "--", rel }));
        } else {
            TRY(git_ok(top, { "rm", "--quiet", "--", rel }));
        }
        emit_git_sync_changed({ full });
    }
    if (!restored.empty())
        emit_git_sync_changed(restored);
    if (!notice.empty())
        add_sync_notice(notice);

    auto remaining = build_git_conflicts(top, git_conflicted_files(top));
    GitSyncStatus status = git_sync_status_snapshot();
    if (!remaining.empty()) {
        status.conflicts = std::move(remaining);
        if (!notice.empty())
            status.detail = notice;
        publish_git_sync_status(status);
        return status;
    }
    std::thread([] { (void)run_git_sync(); }).detach();
    status = git_sync_status_snapshot();
    status.state = "syncing";
    status.conflicts.clear();
    publish_git_sync_status(status);
    return status;
}

std::vector<std::string> big_staged_files(const std::string& top, const std::vector<std::string>& relative)
{
    std::vector<std::string> big;
    for (const std::string& rel : relative) {
        struct stat info { };
        std::string full = git_path_join(top, rel);
        if (::lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)
            && static_cast<uint64_t>(info.st_size) >= exclusion_size)
            big.push_back(rel);
    }
    return big;
}

Result<void> git_undo_to_upstream(const std::string& top)
{
    std::string target = "@{u}";
    if (!git_succeeds(top, { "rev-parse", "-q", "--verify", target })) {
        // A folder set up with "git remote add" has no upstream until its
        // first push succeeds: the branch the pass fetched is the one to go back to.
        auto remote = git_first_remote(top);
        std::string branch = git_stdout(top, { "rev-parse", "--abbrev-ref", "HEAD" });
        target = remote && !branch.empty() ? "refs/remotes/" + remote.value() + "/" + branch : "";
        if (target.empty() || !git_succeeds(top, { "rev-parse", "-q", "--verify", target }))
            return Error("There is no remote branch to go back to.");
    }
    GitRun reset = git_run(top, { "reset", "--soft", target });
    if (reset.is_error())
        return Error(reset.error().detail.empty() ? reset.error().code : reset.error().detail);
    if (!reset->success)
        return Error(without_credentials(reset->output()));
    std::vector<std::string> staged;
    GitRun cached = git_run(top, { "diff", "--cached", "--name-only" });
    if (cached)
        staged = output_lines(cached->stdout_text);
    auto big = big_staged_files(top, staged);
    if (!big.empty()) {
        Args unstage { "reset", "-q", "--" };
        unstage.insert(unstage.end(), big.begin(), big.end());
        (void)git_run(top, unstage);
    }
    return {};
}

Result<GitSyncStatus> git_sync_undo_big_task()
{
    auto folder = git_sync_folder();
    if (!folder)
        return Error(sync_off_text);
    auto root = git_repo_root(*folder);
    if (root.is_error())
        return Error(root.error().detail);
    TRY(git_undo_to_upstream(root.value()));
    return run_git_sync();
}

GitRemoteCheck git_sync_check_task(const std::string& folder)
{
    auto address = [&]() -> GitResult<std::string> {
        const std::string top = TRY(git_repo_root(folder));
        const std::string remote = TRY(git_first_remote(top));
        return git_stdout(top, { "remote", "get-url", remote });
    }();
    if (address.is_error())
        return { address.error().code, address.error().detail, "" };
    return { "", "", without_credentials(address.value()) };
}

std::string remote_check_json(const GitRemoteCheck& check)
{
    return "{\"code\":" + json_string(check.code) + ",\"detail\":" + json_string(check.detail)
        + ",\"remote\":" + json_string(check.remote) + "}";
}

} // namespace tn::gitsync
