/*
 * Helpers for freedesktop files. They find the XDG data and configuration folders, with a fallback
 * under the user profile, and quote a program for an Exec key. They also set a default application
 * in mimeapps.list text and replace a file through a temporary file and a rename.
 */
#include "src/shell_open/desktop_files.h"

#include "records/unique_fd.h"
#include "src/platform/user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace tn::shell_open {

namespace {

std::filesystem::path xdg_or_home(const char* variable, const char* under_home)
{
    // Only an absolute value is used; an unset, empty or relative variable falls back to the
    // profile folder.
    if (const char* value = std::getenv(variable); value && *value == '/')
        return value;
    return platform::user_profile_dir() / under_home;
}

std::string os_error(int error_number)
{
    return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

std::string_view trimmed(std::string_view line)
{
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    // A trailing '\r' is dropped so that lines with CRLF endings compare like plain ones.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// The key is compared with blanks trimmed around it, so "text/plain = x" matches "text/plain".
bool is_entry_for(std::string_view line, std::string_view key)
{
    std::string_view text = trimmed(line);
    size_t equals = text.find('=');
    return equals != std::string_view::npos && trimmed(text.substr(0, equals)) == key;
}

// A final newline adds no empty line, while "a\n\nb" gives three lines.
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace

std::filesystem::path data_home()
{
    return xdg_or_home("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path config_home()
{
    return xdg_or_home("XDG_CONFIG_HOME", ".config");
}

// Two stages of escaping. Inside double quotes, '"', '`', '$' and '\' get a backslash. Then the
// desktop-file string rules double every backslash and every '%'. Example: /opt/a$b becomes
// "/opt/a\$b" and is written as "/opt/a\\$b".
std::string exec_argument(std::string_view argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';

    std::string written;
    for (char c : quoted) {
        if (c == '\\')
            written += "\\\\";
        else if (c == '%')
            written += "%%";
        else
            written += c;
    }
    return written;
}

// The first entry for the type in [Default Applications] is replaced in place, and any later
// duplicates in that group are dropped. Without such an entry, the new one goes at the end of the
// group's content. With no group at all, one is appended to the text.
std::string with_default_application(std::string_view mimeapps, std::string_view mime_type, std::string_view desktop_id)
{
    constexpr std::string_view group = "[Default Applications]";
    std::string entry = std::string(mime_type) + "=" + std::string(desktop_id);

    std::vector<std::string> out;
    bool in_group = false;
    bool group_seen = false;
    bool written = false;
    for (std::string_view line : split_lines(mimeapps)) {
        std::string_view text = trimmed(line);
        if (!text.empty() && text.front() == '[') {
            if (in_group && !written) {
                // Before the next group, after the group's last non-blank line.
                size_t at = out.size();
                // Trailing blank lines of the group stay after the inserted entry, keeping the gap
                // before the next group.
                while (at > 0 && trimmed(out[at - 1]).empty())
                    --at;
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), entry);
                written = true;
            }
            in_group = text == group;
            group_seen = group_seen || in_group;
        } else if (in_group && is_entry_for(line, mime_type)) {
            if (!written)
                out.push_back(entry);
            written = true;
            // continue skips copying the old line, whether it was just replaced or is a duplicate.
            continue;
        }
        out.emplace_back(line);
    }
    if (!written) {
        if (!group_seen) {
            // A blank line separates the new group from non-blank text before it.
            if (!out.empty() && !trimmed(out.back()).empty())
                out.emplace_back("");
            out.emplace_back(group);
        }
        out.push_back(entry);
    }

    std::string text;
    for (const std::string& line : out)
        text += line + "\n";
    return text;
}

Result<void> write_file_replacing(const std::filesystem::path& path, std::string_view bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return Error(os_error(error.value()));

    // The process id in the name keeps two processes from writing the same temporary file.
    std::string temporary = path.string() + ".tmp-" + std::to_string(::getpid());
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd)
        return Error(os_error(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried, and a short write continues from where it
        // stopped.
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0) {
            int saved = errno;
            ::unlink(temporary.c_str());
            return Error(os_error(saved));
        }
        done += static_cast<size_t>(wrote);
    }
    // fsync runs before the rename so the contents are on disk before the name points at them. A
    // close error counts only when fsync succeeded.
    int saved = ::fsync(fd.get()) == 0 ? 0 : errno;
    if (int closed = fd.close(); closed != 0 && saved == 0)
        saved = closed;
    if (saved != 0) {
        ::unlink(temporary.c_str());
        return Error(os_error(saved));
    }
    // The temporary file lies in the same folder, so the rename replaces the file in one step.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(temporary.c_str());
        return Error(os_error(saved));
    }
    return {};
}

} // namespace tn::shell_open
