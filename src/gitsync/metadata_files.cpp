#include "src/gitsync/metadata_files.h"

#include "src/gitsync/git_runner.h"

#include <array>
#include <string_view>
#include <sys/stat.h>

namespace tn::gitsync {

namespace {

constexpr std::array<std::string_view, 3> kMetadataNames { ".notebook_data", ".gitignore", ".gitattributes" };

std::string_view file_name(std::string_view relative)
{
    size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? relative : relative.substr(slash + 1);
}

bool exists(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0;
}

bool has_stage(const std::string& top, int stage, const std::string& relative)
{
    return git_succeeds(top, { "rev-parse", "-q", "--verify", ":" + std::to_string(stage) + ":" + relative });
}

} // namespace

bool is_metadata_file(const std::string& relative)
{
    std::string_view name = file_name(relative);
    for (std::string_view metadata : kMetadataNames)
        if (name == metadata)
            return true;
    return false;
}

bool is_metadata_copy(const std::string& relative)
{
    std::string_view name = file_name(relative);
    for (std::string_view metadata : kMetadataNames)
        if (name.size() > metadata.size() + 2 && name.starts_with(metadata)
            && name.substr(metadata.size()).starts_with(" (") && name.ends_with(")"))
            return true;
    return false;
}

std::vector<std::string> settle_metadata_conflicts(const std::string& top, const std::vector<std::string>& conflicted)
{
    std::vector<std::string> left;
    for (const std::string& relative : conflicted) {
        if (!is_metadata_file(relative)) {
            left.push_back(relative);
            continue;
        }
        const char* side = has_stage(top, 2, relative) ? "--ours" : has_stage(top, 3, relative) ? "--theirs" : nullptr;
        bool settled = side
            ? git_succeeds(top, { "checkout", side, "--", relative }) && git_succeeds(top, { "add", "--", relative })
            : git_succeeds(top, { "rm", "--cached", "-q", "--", relative });
        if (!settled)
            left.push_back(relative);
    }
    return left;
}

void untrack_metadata_copies(const std::string& top)
{
    GitRun listed = git_run(top, { "ls-files", "-z" });
    if (!listed || !listed->success)
        return;
    Args remove { "rm", "--cached", "-q", "--" };
    std::string_view text = listed->stdout_text;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\0', start);
        std::string relative(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        start = end == std::string_view::npos ? text.size() : end + 1;
        if (is_metadata_copy(relative))
            remove.push_back(relative);
    }
    if (remove.size() > 4)
        (void)git_run(top, remove);
}

std::vector<std::string> restore_notebook_data(const std::string& top, const std::string& relative)
{
    std::vector<std::string> restored;
    for (size_t slash = relative.rfind('/'); slash != std::string::npos && slash > 0;
         slash = relative.rfind('/', slash - 1)) {
        std::string data = relative.substr(0, slash) + "/" + std::string(kMetadataNames[0]);
        std::string full = git_path_join(top, data);
        if (exists(full) || !git_succeeds(top, { "cat-file", "-e", "HEAD:" + data }))
            continue;
        if (git_succeeds(top, { "checkout", "HEAD", "--", data }))
            restored.push_back(full);
    }
    return restored;
}

} // namespace tn::gitsync
