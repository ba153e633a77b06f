/*
 * Runs the git command line in a folder and turns its outcome into values or short messages fit to
 * show. git_run is the single entry: it checks the folder, prepends fixed -c options, disables
 * terminal prompts, counts running processes in a shared atomic, and answers captured output or a
 * GitError with a code. The other functions narrow that outcome to one value, a success flag or a
 * message, and every message passes through first_message_line, which keeps one meaningful line
 * with user info removed from URLs. git_error_class sorts a failed run's text into offline, auth,
 * too-big, rejected or other.
 */
#include "src/gitsync/git_runner.h"

#include "records/text/ascii.h"
#include "src/naming/text_case.h"
#include "src/platform/process.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace tn::gitsync {

namespace {

// The first `count` characters (UTF-8 code points) of a text.
std::string first_characters(std::string_view text, size_t count)
{
    // Counts code points by lead byte (below 0x80 one byte, from 0xC0 two, 0xE0 three, 0xF0 four);
    // a stray continuation byte counts as one character, and a sequence cut off at the end is
    // clamped to the text length.
    size_t i = 0;
    size_t seen = 0;
    while (i < text.size() && seen < count) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        i = std::min(text.size(), i + length);
        ++seen;
    }
    return std::string(text.substr(0, i));
}

bool contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

std::string without_credentials(std::string_view text)
{
    std::string result;
    size_t at = 0;
    while (true) {
        size_t scheme = text.find("://", at);
        if (scheme == std::string_view::npos) {
            result.append(text.substr(at));
            return result;
        }
        size_t host_start = scheme + 3;
        result.append(text.substr(at, host_start - at));
        // The authority ends at the first "/", blank or quote.
        size_t end = host_start;
        while (end < text.size() && text[end] != '/' && !text::is_ascii_space(text[end]) && text[end] != '\''
            && text[end] != '"')
            ++end;
        std::string_view authority = text.substr(host_start, end - host_start);
        size_t user_end = authority.rfind('@');
        result.append(user_end == std::string_view::npos ? authority : authority.substr(user_end + 1));
        at = end;
    }
}

namespace {
// Raised and lowered around each git process, so git_runs_in_progress reports how many are running
// across threads at that moment.
std::atomic<int> g_git_running { 0 };
} // namespace

int git_runs_in_progress()
{
    return g_git_running.load();
}

GitRun git_run(const std::string& folder, const Args& arguments)
{
    // core.quotepath=false keeps non-ASCII paths unescaped in output and advice.detachedHead=false
    // silences detached-HEAD advice; GIT_TERMINAL_PROMPT=0 below makes git fail instead of waiting
    // for credentials.
    Args full { "-c", "core.quotepath=false", "-c", "advice.detachedHead=false" };
    full.insert(full.end(), arguments.begin(), arguments.end());
    // A missing working folder would look like a missing program.
    struct stat info { };
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return GitError { first_message_line("cannot run git in " + folder + ": not a folder"), "other" };
    ++g_git_running;
    auto run = platform::run_captured("git", full, folder, { "GIT_TERMINAL_PROMPT=0" });
    --g_git_running;
    if (auto* failure = std::get_if<platform::StartFailure>(&run)) {
        // ENOENT on start means the git program was not found: code no-git with an empty detail.
        if (failure->error_number == ENOENT)
            return GitError { "", "no-git" };
        return GitError { first_message_line(failure->text), "other" };
    }
    auto& done = std::get<platform::CapturedRun>(run);
    // Both streams are converted to UTF-8 with lossy_utf8; success means exit status 0.
    return GitOutput { naming::lossy_utf8(done.out), naming::lossy_utf8(done.err), done.status == 0 };
}

Result<void> git_ok(const std::string& folder, const Args& arguments)
{
    GitRun run = git_run(folder, arguments);
    if (run.is_error()) {
        const GitError& error = run.error();
        // An empty detail (the no-git case) becomes a text naming the code; a failed run gives its
        // first message line, or "git <subcommand> failed" when git printed nothing.
        return Error(error.detail.empty() ? "git could not be started (" + error.code + ")" : error.detail);
    }
    if (run->success)
        return {};
    std::string line = first_message_line(run->output());
    return Error(line.empty() ? "git " + (arguments.empty() ? std::string() : arguments.front()) + " failed" : line);
}

bool git_succeeds(const std::string& folder, const Args& arguments)
{
    GitRun run = git_run(folder, arguments);
    return run && run->success;
}

std::string git_stdout(const std::string& folder, const Args& arguments)
{
    GitRun run = git_run(folder, arguments);
    if (!run || !run->success)
        return {};
    // Only the first non-blank, trimmed stdout line is answered; any failure gives empty text.
    auto lines = output_lines(run->stdout_text);
    return lines.empty() ? std::string() : lines.front();
}

// Parses rev-list --count by hand: an optional leading +, then decimal digits only. Empty,
// non-digit or overflowing output gives 0, so 0 also stands for failure. A digit d is rejected
// when value exceeds (UINT64_MAX - d) / 10.
uint64_t git_count(const std::string& folder, const std::string& range)
{
    std::string text = git_stdout(folder, { "rev-list", "--count", range });
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty())
        return 0;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        if (value > (UINT64_MAX - (c - '0')) / 10)
            return 0;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

GitResult<std::string> git_repo_root(const std::string& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return GitError { first_message_line(folder), "folder-missing" };
    // TRY passes a start failure through; a git that ran and failed means the folder is outside
    // any repository (code not-repo).
    GitOutput output = TRY(git_run(folder, { "rev-parse", "--show-toplevel" }));
    if (!output.success)
        return git_error("not-repo", output.output());
    return std::string(text::trim_ascii_space(output.stdout_text));
}

GitResult<std::string> git_first_remote(const std::string& top)
{
    GitOutput output = TRY(git_run(top, { "remote" }));
    auto names = output_lines(output.stdout_text);
    // origin wins when present, otherwise the first listed remote; no remotes gives code
    // no-remote.
    for (const std::string& name : names)
        if (name == "origin")
            return name;
    if (names.empty())
        return GitError { "", "no-remote" };
    return names.front();
}

std::vector<std::string> git_conflicted_files(const std::string& top)
{
    GitRun run = git_run(top, { "diff", "--name-only", "--diff-filter=U" });
    // A failed start yields an empty list; a non-zero exit still returns whatever names git
    // printed.
    return run ? output_lines(run->stdout_text) : std::vector<std::string> {};
}

std::string git_path_join(const std::string& top, const std::string& relative)
{
    return naming::lossy_text(std::filesystem::path(top) / relative);
}

std::vector<std::string> git_full_paths(const std::string& top, const std::vector<std::string>& relative)
{
    std::vector<std::string> full;
    full.reserve(relative.size());
    for (const std::string& path : relative)
        full.push_back(git_path_join(top, path));
    return full;
}

// Splits on \n, trims ASCII space from each line and drops blank ones, so " a\n\nb " gives ["a",
// "b"] and empty text gives an empty list.
std::vector<std::string> output_lines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line
            = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string clean(text::trim_ascii_space(line));
        if (!clean.empty())
            lines.push_back(std::move(clean));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::string first_message_line(std::string_view text)
{
    for (const std::string& line : output_lines(text)) {
        // Lines beginning "hint:" are skipped; the first other line has URL user info removed and
        // is cut to 300 characters.
        if (line.compare(0, 5, "hint:") == 0)
            continue;
        return first_characters(without_credentials(line), 300);
    }
    return {};
}

GitError git_error(const std::string& code, std::string_view text)
{
    return GitError { first_message_line(text), code };
}

GitError git_error_class(const GitOutput& failed)
{
    std::string text = failed.output();
    std::string lower = naming::unicode_lower(text);
    static constexpr std::array<std::string_view, 8> offline { "could not resolve host", "failed to connect",
        "could not connect", "timed out", "network is unreachable", "connection refused", "connection was reset",
        "unable to access" };
    static constexpr std::array<std::string_view, 9> auth { "authentication failed", "could not read username",
        "could not read password", "permission denied", "terminal prompts disabled", "403", "401", "access denied",
        "repository not found" };
    std::string code = "other";
    bool network = false;
    for (std::string_view pattern : offline)
        network = network || contains(lower, pattern);
    // Matching is by substring on the lower-cased text. A text matching an offline pattern but
    // containing "403" goes on to the later checks, where "403" makes it auth; after auth come
    // too-big, then rejected, and anything else stays other.
    if (network && !contains(lower, "403")) {
        code = "offline";
    } else {
        bool denied = false;
        for (std::string_view pattern : auth)
            denied = denied || contains(lower, pattern);
        if (denied)
            code = "auth";
        else if (contains(lower, "gh001") || contains(lower, "file size limit"))
            code = "too-big";
        else if (contains(lower, "rejected") || contains(lower, "non-fast-forward"))
            code = "rejected";
    }
    return GitError { first_message_line(text), code };
}

} // namespace tn::gitsync
