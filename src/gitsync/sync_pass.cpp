#include "src/gitsync/sync_pass.h"

#include "records/text/ascii.h"
#include "src/gitsync/left_out.h"
#include "src/gitsync/managed_files.h"
#include "src/gitsync/metadata_files.h"

#include "src/note/note_archive.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace tn::gitsync {

namespace {

std::string unquoted_status_path(std::string path)
{
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
        std::string inner = path.substr(1, path.size() - 2);
        std::string plain;
        for (size_t i = 0; i < inner.size(); ++i) {
            if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == '"') {
                plain += '"';
                ++i;
            } else {
                plain += inner[i];
            }
        }
        return plain;
    }
    return path;
}

std::string file_name_of(const std::string& relative)
{
    std::string name = std::filesystem::path(relative).filename().string();
    return name.empty() ? relative : name;
}

// Whether a note would open; every changed note passes this before it is
// staged, so a note cut short on this computer never replaces a good copy.
bool note_opens(const std::string& full)
{
    return !note::read_note_bounded(full).is_error();
}

bool is_note_path(const std::string& path)
{
    std::string lower = text::ascii_lower(path);
    return lower.size() >= 5 && lower.compare(lower.size() - 5, 5, ".note") == 0;
}

// A commit message of a pass ("2026. 03. 07. - 14:05") or git's own merge message.
bool is_app_message(const std::string& line)
{
    static const std::regex stamp("^[0-9]{4}\\. [0-9]{2}\\. [0-9]{2}\\. - [0-9]{2}:[0-9]{2}$");
    return std::regex_match(line, stamp) || line.rfind("Merge ", 0) == 0;
}

// Whether every commit of the branch was made by the sync itself: such a
// branch may be renamed or joined to an unrelated remote history.
bool only_app_commits(const std::string& top)
{
    GitRun log = git_run(top, { "log", "--format=%s", "HEAD" });
    if (!log || !log->success)
        return false;
    for (const std::string& line : output_lines(log->stdout_text))
        if (!is_app_message(line))
            return false;
    return true;
}

// The branch the remote's HEAD names, when the fetch brought it.
std::string remote_default_branch(const std::string& top, const std::string& remote)
{
    GitRun listed = git_run(top, { "ls-remote", "--symref", remote, "HEAD" });
    if (!listed || !listed->success)
        return "";
    for (const std::string& line : output_lines(listed->stdout_text)) {
        const std::string prefix = "ref: refs/heads/";
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::string name = line.substr(prefix.size());
        name = name.substr(0, name.find_first_of(" \t"));
        if (git_succeeds(top, { "rev-parse", "--quiet", "--verify", "refs/remotes/" + remote + "/" + name }))
            return name;
    }
    return "";
}

// A merge failure's detail keeps the file names git lists below its first
// line ("...would be overwritten by merge:", then the files, each after a tab).
GitError merge_error(const GitOutput& merged)
{
    std::string text = merged.output();
    std::string detail = first_message_line(text);
    if (detail.empty() || detail.back() != ':')
        return git_error("merge", text);
    size_t at = text.find(detail);
    at = text.find('\n', at);
    std::string names;
    while (at != std::string::npos && at + 1 < text.size() && text[at + 1] == '\t') {
        size_t end = text.find('\n', at + 1);
        std::string name = text.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        names += (names.empty() ? " " : ", ") + std::string(text::trim_ascii_space(name));
        at = end;
    }
    return git_error("merge", detail + names);
}

// A lock file git left behind when it was stopped half-way blocks every
// later run; one older than a few minutes while none of our git runs is
// going on is removed. A fresh one belongs to a run still working.
std::string index_lock_file(const std::string& top)
{
    std::string git_dir = git_stdout(top, { "rev-parse", "--absolute-git-dir" });
    return git_dir.empty() ? "" : git_dir + "/index.lock";
}

// A lock held by another git run (the user's own, or another program's):
// the pass cannot stage now, and the answer is to try again later.
bool index_locked(const std::string& top)
{
    std::string lock = index_lock_file(top);
    struct stat info { };
    return !lock.empty() && ::lstat(lock.c_str(), &info) == 0;
}

void clear_stale_index_lock(const std::string& top)
{
    std::string lock = index_lock_file(top);
    struct stat info { };
    if (lock.empty() || ::lstat(lock.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    if (std::time(nullptr) - info.st_mtime < stale_lock_seconds || git_runs_in_progress() > 0)
        return;
    if (::unlink(lock.c_str()) == 0)
        std::cerr << "git sync: removed a stale " << lock << "\n";
}

std::string left_out_message(const std::string& relative, uint64_t size)
{
    return file_name_of(relative) + " is " + std::to_string(size >> 20)
        + " MB, so it was left out of this sync. Split the note or remove a PDF.";
}

// A merged note at or past the exclusion size stays in the work tree but
// not in the merge commit: its index entry takes the incoming version, so
// the remote's copy does not change and the other computer's next merge
// leaves its own file as it is. Later passes leave the note out with their
// message until it shrinks.
std::string keep_big_merges_out(const std::string& top, const std::string& upstream)
{
    GitRun cached = git_run(top, { "diff", "--cached", "--name-only" });
    if (!cached)
        return "";
    std::string messages;
    for (const std::string& rel : output_lines(cached->stdout_text)) {
        struct stat info { };
        std::string full = git_path_join(top, rel);
        if (::lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)
            || static_cast<uint64_t>(info.st_size) < exclusion_size)
            continue;
        (void)git_run(top, { "reset", "-q", upstream, "--", rel });
        messages += (messages.empty() ? "" : " ") + left_out_message(rel, static_cast<uint64_t>(info.st_size));
    }
    return messages;
}

// The merge driver's lines naming the objects changed on both sides, kept in
// the git folder with the merge they belong to, so that every later pass that
// stops on the same open merge shows them again.
constexpr const char* conflict_text_file = "tessarine-conflicts";

void save_conflict_text(const std::string& top, const std::string& output)
{
    std::string text;
    for (const std::string& line : output_lines(output))
        if (line.find(" object(s) changed on both sides (") != std::string::npos)
            text += (text.empty() ? "" : " ") + line;
    std::string git_dir = git_stdout(top, { "rev-parse", "--absolute-git-dir" });
    std::string merge_head = git_stdout(top, { "rev-parse", "-q", "--verify", "MERGE_HEAD" });
    if (!git_dir.empty() && !merge_head.empty())
        std::ofstream(git_dir + "/" + conflict_text_file, std::ios::binary | std::ios::trunc) << merge_head << "\n"
                                                                                              << text;
}

std::string saved_conflict_text(const std::string& top)
{
    std::string git_dir = git_stdout(top, { "rev-parse", "--absolute-git-dir" });
    std::ifstream in(git_dir + "/" + conflict_text_file, std::ios::binary);
    std::string merge_head;
    if (git_dir.empty() || !std::getline(in, merge_head)
        || merge_head != git_stdout(top, { "rev-parse", "-q", "--verify", "MERGE_HEAD" }))
        return "";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Stages everything but the excluded files.
Args add_arguments(const std::vector<std::string>& excluded)
{
    if (excluded.empty())
        return { "add", "-A" };
    Args arguments { "add", "-A", "--", "." };
    for (const std::string& path : excluded)
        arguments.push_back(":!" + path);
    return arguments;
}

} // namespace

std::string commit_message_now()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y. %m. %d. - %H:%M", &local);
    return text;
}

std::vector<std::string> changed_files(const std::string& top)
{
    std::vector<std::string> changed;
    GitRun status = git_run(top, { "status", "--porcelain", "--untracked-files=all" });
    if (!status || !status->success)
        return changed;
    std::string_view text = status->stdout_text;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        start = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() <= 3 || line[0] == 'D' || line[1] == 'D')
            continue;
        std::string path(text::trim_ascii_space(std::string_view(line).substr(3)));
        size_t arrow = path.find(" -> ");
        if (arrow != std::string::npos)
            path = path.substr(arrow + 4);
        path = unquoted_status_path(path);
        if (!path.empty())
            changed.push_back(path);
    }
    return changed;
}

bool is_damaged_note(const std::string& top, const std::string& relative)
{
    struct stat info { };
    std::string full = git_path_join(top, relative);
    return is_note_path(relative) && ::lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<uint64_t>(info.st_size) < exclusion_size && !note_opens(full);
}

SizeCheck check_sizes(const std::string& top)
{
    SizeCheck check;
    std::vector<std::string> messages;
    for (const std::string& path : changed_files(top)) {
        std::string full = git_path_join(top, path);
        struct stat info { };
        if (::lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        uint64_t size = static_cast<uint64_t>(info.st_size);
        std::string name = file_name_of(path);
        if (is_damaged_note(top, path)) {
            messages.push_back(name + " is damaged and was not synced.");
            check.excluded.push_back(path);
            continue;
        }
        if (size < warning_size)
            continue;
        std::string mb = std::to_string(size >> 20);
        if (size >= exclusion_size) {
            messages.push_back(left_out_message(path, size));
            check.excluded.push_back(path);
        } else {
            messages.push_back(name + " is " + mb + " MB. GitHub warns above 50 MB.");
        }
    }
    for (const std::string& message : messages)
        check.warnings += (check.warnings.empty() ? "" : " ") + message;
    return check;
}

std::vector<GitConflict> build_git_conflicts(const std::string& top, const std::vector<std::string>& relative)
{
    std::vector<GitConflict> conflicts;
    for (const std::string& rel : relative) {
        GitConflict conflict;
        conflict.path = git_path_join(top, rel);
        conflict.name = rel;
        std::string mine = git_stdout(top, { "log", "-1", "--format=%cI", "HEAD", "--", rel });
        std::string theirs = git_stdout(top, { "log", "-1", "--format=%cI", "MERGE_HEAD", "--", rel });
        if (!mine.empty())
            conflict.mine = mine;
        if (!theirs.empty())
            conflict.theirs = theirs;
        conflict.is_note = is_note_path(rel);
        conflicts.push_back(std::move(conflict));
    }
    return conflicts;
}

StepOutcome git_sync_step(const std::string& sync_folder)
{
    const std::string top = TRY(git_repo_root(sync_folder));
    const std::string remote = TRY(git_first_remote(top));
    clear_stale_index_lock(top);

    // A merge an earlier pass left open: finished once nothing is conflicted.
    if (git_succeeds(top, { "rev-parse", "-q", "--verify", "MERGE_HEAD" })) {
        auto conflicted = settle_metadata_conflicts(top, git_conflicted_files(top));
        if (!conflicted.empty())
            return StepConflicts { build_git_conflicts(top, conflicted), saved_conflict_text(top) };
        // Sizes first: finishing the merge must not stage a file that is too big.
        SizeCheck sizes = check_sizes(top);
        TRY(git_run(top, add_arguments(sizes.excluded)));
        GitOutput committed = TRY(git_run(top, { "commit", "--no-edit" }));
        if (!committed.success)
            return git_error("commit", committed.output());
    }

    std::string branch;
    if (git_succeeds(top, { "rev-parse", "--verify", "HEAD" })) {
        branch = git_stdout(top, { "rev-parse", "--abbrev-ref", "HEAD" });
        if (branch.empty() || branch == "HEAD")
            return GitError { "", "detached" };
        prepare_repository(top);
    } else {
        branch = git_stdout(top, { "symbolic-ref", "--short", "HEAD" });
        if (branch.empty()) {
            TRY(git_run(top, { "symbolic-ref", "HEAD", "refs/heads/main" }));
            branch = "main";
        }
    }

    SizeCheck sizes = check_sizes(top);
    GitOutput staged = TRY(git_run(top, add_arguments(sizes.excluded)));
    if (!staged.success)
        return git_error(index_locked(top) ? "locked" : "stage", staged.output());

    GitOutput cached = TRY(git_run(top, { "diff", "--cached", "--name-only" }));
    if (!output_lines(cached.stdout_text).empty()) {
        GitOutput committed = TRY(git_run(top, { "commit", "-m", commit_message_now() }));
        if (!committed.success)
            return git_error("commit", committed.output());
    }

    GitOutput fetched = TRY(git_run(top, { "fetch", remote }));
    if (!fetched.success)
        return git_error_class(fetched);

    std::string upstream = remote + "/" + branch;
    bool has_upstream = git_succeeds(top, { "rev-parse", "--quiet", "--verify", upstream });
    bool has_head = git_succeeds(top, { "rev-parse", "--verify", "HEAD" });
    if (!has_upstream) {
        // One branch per repository: a folder made with another default
        // branch name follows the remote's instead of pushing a second one.
        std::string remote_branch = remote_default_branch(top, remote);
        if (!remote_branch.empty() && remote_branch != branch) {
            bool renamed = false;
            if (!has_head)
                renamed = git_succeeds(top, { "symbolic-ref", "HEAD", "refs/heads/" + remote_branch });
            else if (only_app_commits(top))
                renamed = git_succeeds(top, { "branch", "-m", branch, remote_branch });
            if (!renamed)
                return GitError { first_message_line("This folder is on the branch " + branch + " and the remote on "
                                      + remote_branch + "."),
                    "branch" };
            branch = remote_branch;
            upstream = remote + "/" + branch;
            has_upstream = true;
        }
    }

    if (has_head && has_upstream) {
        if (git_count(top, "HEAD.." + upstream) > 0) {
            std::string old_head = git_stdout(top, { "rev-parse", "HEAD" });
            // Not committed yet: a note the driver merged past the size limit is checked first.
            Args merge { "merge", "--no-commit", "--no-edit", "--quiet", upstream };
            // A folder that held notes before it was joined to a remote with
            // history: its own commits share no ancestor with the remote's.
            if (!git_succeeds(top, { "merge-base", "HEAD", upstream }) && only_app_commits(top))
                merge.push_back("--allow-unrelated-histories");
            // Put back when this block ends: after the merge commit, or after a conflict or failure.
            HeldAsideForMerge held(top, hold_left_out(top, sizes.excluded, upstream));
            GitOutput merged = TRY(git_run(top, merge));
            if (!merged.success) {
                auto all = git_conflicted_files(top);
                if (all.empty())
                    return merge_error(merged);
                // The program's state files are settled here; only notes and
                // the user's own files wait for a choice.
                auto conflicted = settle_metadata_conflicts(top, all);
                if (!conflicted.empty()) {
                    // The work tree shows the local version; the index keeps the conflict.
                    for (const std::string& path : conflicted)
                        (void)git_run(top, { "checkout", "--ours", "--", path });
                    save_conflict_text(top, merged.output());
                    return StepConflicts { build_git_conflicts(top, conflicted), saved_conflict_text(top) };
                }
            }
            if (git_succeeds(top, { "rev-parse", "-q", "--verify", "MERGE_HEAD" })) {
                std::string big = keep_big_merges_out(top, upstream);
                if (!big.empty())
                    sizes.warnings += (sizes.warnings.empty() ? "" : " ") + big;
                GitOutput committed = TRY(git_run(top, { "commit", "--no-edit" }));
                if (!committed.success)
                    return git_error("commit", committed.output());
            }
            GitRun diff = git_run(top, { "diff", "--name-only", old_head, "HEAD" });
            if (diff)
                emit_git_sync_changed(git_full_paths(top, output_lines(diff->stdout_text)));
        }
        if (git_count(top, upstream + "..HEAD") == 0)
            return StepDone { sizes.warnings };
        GitOutput pushed = TRY(git_run(top, { "push", remote, branch }));
        if (!pushed.success)
            return git_error_class(pushed);
        return StepDone { sizes.warnings };
    }
    if (has_head) {
        GitOutput pushed = TRY(git_run(top, { "push", "-u", remote, branch }));
        if (!pushed.success)
            return git_error_class(pushed);
        return StepDone { sizes.warnings };
    }
    if (!has_upstream)
        return StepDone { sizes.warnings };
    GitOutput merged = TRY(git_run(top, { "merge", "--quiet", upstream }));
    if (!merged.success)
        return merge_error(merged);
    GitRun listed = git_run(top, { "ls-files" });
    if (listed)
        emit_git_sync_changed(git_full_paths(top, output_lines(listed->stdout_text)));
    return StepDone { sizes.warnings };
}

} // namespace tn::gitsync
