#include "src/gitsync/managed_files.h"

#include "records/text/utf8.h"
#include "src/atomic/atomic_write.h"
#include "src/gitsync/git_runner.h"
#include "src/gitsync/metadata_files.h"
#include "src/platform/program_file.h"

#include <mutex>
#include <sys/stat.h>

namespace tn::gitsync {

namespace {

std::mutex g_driver_mutex;
std::optional<std::filesystem::path> g_driver_override;

// Writes the block into one managed file. A file that is there but cannot be
// read as UTF-8 text is the user's and is left alone for this pass.
void update_file(const std::filesystem::path& file, const std::string& body)
{
    std::string text;
    std::error_code error;
    bool exists = std::filesystem::exists(std::filesystem::symlink_status(file, error));
    if (exists) {
        auto bytes = atomic::read_file_bytes(file);
        if (!bytes || !text::is_valid_utf8(bytes.value()))
            return;
        text = bytes.release_value();
    }
    if (auto updated = update_managed_block(text, body))
        (void)atomic::write_file_atomic(file, *updated, atomic::Backup::No);
}

bool is_plain_file(const std::filesystem::path& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::optional<std::string> update_managed_block(const std::string& text, const std::string& body)
{
    std::string block = std::string(managed_begin) + "\n" + body + "\n" + managed_end + "\n";
    size_t begin = text.find(managed_begin);
    size_t end = text.find(managed_end);
    std::string updated;
    if (begin != std::string::npos && end != std::string::npos && begin < end) {
        size_t line_end = text.find('\n', end);
        size_t after = line_end == std::string::npos ? text.size() : line_end + 1;
        updated = text.substr(0, begin) + block + text.substr(after);
    } else if (text.empty()) {
        updated = block;
    } else {
        updated = text + (text.back() == '\n' ? "" : "\n") + block;
    }
    if (updated == text)
        return std::nullopt;
    return updated;
}

std::optional<std::filesystem::path> merge_driver_program()
{
    {
        std::scoped_lock lock(g_driver_mutex);
        if (g_driver_override)
            return g_driver_override;
    }
    auto running = platform::running_program_file();
    if (!running)
        return std::nullopt;
    std::filesystem::path program = running.value().parent_path() / "tessarine";
    if (!is_plain_file(program))
        return std::nullopt;
    return program;
}

void set_merge_driver_program_for_tests(std::optional<std::filesystem::path> program)
{
    std::scoped_lock lock(g_driver_mutex);
    g_driver_override = std::move(program);
}

std::string merge_driver_command(const std::string& program)
{
    std::string quoted = "'";
    for (char c : program)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    return quoted + " merge-note -- %O %A %B %P";
}

void prepare_repository(const std::string& top)
{
    std::filesystem::path folder(top);
    update_file(folder / ".gitignore", ignore_body);
    update_file(folder / ".gitattributes", attributes_body);
    (void)git_run(top, { "config", "merge.ours.driver", "true" });
    if (auto program = merge_driver_program()) {
        (void)git_run(top, { "config", "merge.tessarine.name", "Tessarine note merge" });
        (void)git_run(top, { "config", "merge.tessarine.driver", merge_driver_command(program->string()) });
    }
    untrack_metadata_copies(top);
    GitRun listed = git_run(top, { "ls-files", "--", "*.tmp" });
    if (listed) {
        auto tracked = output_lines(listed->stdout_text);
        if (!tracked.empty()) {
            Args remove { "rm", "--cached", "-q", "--" };
            remove.insert(remove.end(), tracked.begin(), tracked.end());
            (void)git_run(top, remove);
        }
    }
}

} // namespace tn::gitsync
