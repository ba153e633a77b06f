#pragma once

// Every git run of the sync goes through git_run: fixed leading options,
// GIT_TERMINAL_PROMPT=0, null input, both outputs captured. A run that could
// not start is a GitError in the Result, so a pass passes it on with TRY; a
// run that started and failed is a GitOutput with success false, which the
// pass judges itself. The wrappers read the few answers the sync needs;
// git_error_class turns a failed fetch or push into a code the sync panel
// has its own text for.

#include "records/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tn::gitsync {

struct GitOutput {
    std::string stdout_text;
    std::string stderr_text;
    bool success = false;

    // Standard output, a line feed, standard error: the "output" of a run.
    std::string output() const { return stdout_text + "\n" + stderr_text; }
};

struct GitError {
    std::string detail; // one line, at most 300 characters, maybe empty
    std::string code; // never empty
};

template<typename T>
using GitResult = Result<T, GitError>;
using GitRun = GitResult<GitOutput>;
using Args = std::vector<std::string>;

GitRun git_run(const std::string& folder, const Args& arguments);
// How many git processes this program is waiting for right now.
int git_runs_in_progress();
// A run that must succeed: its error is the text a command answers.
Result<void> git_ok(const std::string& folder, const Args& arguments);
bool git_succeeds(const std::string& folder, const Args& arguments);
// First non-empty trimmed line of a successful run's output, else empty.
std::string git_stdout(const std::string& folder, const Args& arguments);
uint64_t git_count(const std::string& folder, const std::string& range);

GitResult<std::string> git_repo_root(const std::string& folder);
GitResult<std::string> git_first_remote(const std::string& top);
std::vector<std::string> git_conflicted_files(const std::string& top);
std::string git_path_join(const std::string& top, const std::string& relative);
std::vector<std::string> git_full_paths(const std::string& top, const std::vector<std::string>& relative);

std::vector<std::string> output_lines(std::string_view text);
std::string first_message_line(std::string_view text);
GitError git_error(const std::string& code, std::string_view text);
GitError git_error_class(const GitOutput& failed);

// An address or a text with "scheme://user:secret@host" turned into
// "scheme://host", so that tokens never reach the screen.
std::string without_credentials(std::string_view text);

} // namespace tn::gitsync
