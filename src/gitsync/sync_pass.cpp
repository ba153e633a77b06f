#include "src/gitsync/sync_pass.h"

#include "records/text/ascii.h"
#include "src/gitsync/managed_files.h"

#include <ctime>
#include <filesystem>
#include <sys/stat.h>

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

SizeCheck check_sizes(const std::string& top)
{
    SizeCheck check;
    GitRun status = git_run(top, { "status", "--porcelain", "--untracked-files=all" });
    if (!status || !status->success)
        return check;
    std::vector<std::string> messages;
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
        if (path.empty())
            continue;
        std::string full = git_path_join(top, path);
        struct stat info { };
        if (::lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        uint64_t size = static_cast<uint64_t>(info.st_size);
        if (size < warning_size)
            continue;
        std::string name = file_name_of(path);
        std::string mb = std::to_string(size >> 20);
        if (size >= exclusion_size) {
            messages.push_back(
                name + " is " + mb + " MB, so it was left out of this sync. Split the note or remove a PDF.");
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
        std::string lower = text::ascii_lower(rel);
        conflict.is_note = lower.size() >= 5 && lower.compare(lower.size() - 5, 5, ".note") == 0;
        conflicts.push_back(std::move(conflict));
    }
    return conflicts;
}

StepOutcome git_sync_step(const std::string& sync_folder)
{
    const std::string top = TRY(git_repo_root(sync_folder));
    const std::string remote = TRY(git_first_remote(top));

    // A merge an earlier pass left open: finished once nothing is conflicted.
    if (git_succeeds(top, { "rev-parse", "-q", "--verify", "MERGE_HEAD" })) {
        auto conflicted = git_conflicted_files(top);
        if (!conflicted.empty())
            return StepConflicts { build_git_conflicts(top, conflicted) };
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
        return git_error("stage", staged.output());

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

    if (has_head && has_upstream) {
        if (git_count(top, "HEAD.." + upstream) > 0) {
            std::string old_head = git_stdout(top, { "rev-parse", "HEAD" });
            GitOutput merged = TRY(git_run(top, { "merge", "--no-edit", "--quiet", upstream }));
            if (merged.success) {
                GitRun diff = git_run(top, { "diff", "--name-only", old_head, "HEAD" });
                if (diff)
                    emit_git_sync_changed(git_full_paths(top, output_lines(diff->stdout_text)));
            } else {
                auto conflicted = git_conflicted_files(top);
                if (conflicted.empty())
                    return git_error("merge", merged.output());
                // The work tree shows the local version; the index keeps the conflict.
                for (const std::string& path : conflicted)
                    (void)git_run(top, { "checkout", "--ours", "--", path });
                return StepConflicts { build_git_conflicts(top, conflicted) };
            }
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
        return git_error("merge", merged.output());
    GitRun listed = git_run(top, { "ls-files" });
    if (listed)
        emit_git_sync_changed(git_full_paths(top, output_lines(listed->stdout_text)));
    return StepDone { sizes.warnings };
}

} // namespace tn::gitsync
