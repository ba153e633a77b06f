/*
 * Classifies a path by asking the file system in a fixed order, using extension_of for the note
 * rule, and filters path lists down to existing regular files. Every file-system query takes an
 * error_code, so a failed query answers false or Missing instead of throwing.
 */
#include "src/shell_open/path_kinds.h"

#include <filesystem>
#include <system_error>

namespace tn::shell_open {

std::string_view path_kind_name(PathKind kind)
{
    switch (kind) {
    case PathKind::Notebook:
        return "notebook";
    case PathKind::Folder:
        return "folder";
    case PathKind::Note:
        return "note";
    case PathKind::Missing:
        return "missing";
    case PathKind::Other:
        return "other";
    }
    // Reached only for a value outside the five enumerators, such as one cast from an integer.
    return "other";
}

std::string_view extension_of(std::string_view path)
{
    // Trailing slashes are dropped but a lone "/" is kept, so "a/b.note/" becomes "a/b.note" and
    // gives "note".
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..")
        return {};
    size_t dot = name.rfind('.');
    // A dot at position 0 marks a hidden name, not an extension: ".bashrc" gives "", while
    // "x.tar.gz" gives "gz".
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

PathKind classify_path(std::string_view text)
{
    std::filesystem::path path { std::string(text) };
    std::error_code error;
    // is_directory follows links and answers false on error, so a link to a folder counts as a
    // folder.
    if (std::filesystem::is_directory(path, error)) {
        std::error_code marker_error;
        bool marker = std::filesystem::is_regular_file(path / ".notebook_data", marker_error);
        return marker ? PathKind::Notebook : PathKind::Folder;
    }
    // Checked before existence, so a .note path that does not exist yet is still a Note.
    if (extension_of(text) == "note")
        return PathKind::Note;
    (void)std::filesystem::status(path, error);
    // The status itself is discarded; only whether it reported an error decides Missing versus
    // Other.
    if (error)
        return PathKind::Missing;
    return PathKind::Other;
}

std::vector<std::string> existing_files(const std::vector<std::string>& paths)
{
    std::vector<std::string> kept;
    for (const std::string& path : paths) {
        std::error_code error;
        // is_regular_file follows links, so a link to a file is kept, and the original string is
        // pushed unchanged.
        if (std::filesystem::is_regular_file(path, error))
            kept.push_back(path);
    }
    return kept;
}

} // namespace tn::shell_open
