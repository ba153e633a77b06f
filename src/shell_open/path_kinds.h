#pragma once

// What a path names, as the front end needs to know before it opens or adds
// something: a notebook, a plain folder, a note, nothing, or something else.

#include <string>
#include <string_view>
#include <vector>

namespace tn::shell_open {

enum class PathKind { Notebook, Folder, Note, Missing, Other };

// "notebook", "folder", "note", "missing", "other".
std::string_view path_kind_name(PathKind kind);

// The first rule that applies: a folder (links followed) is a notebook when
// it holds a file ".notebook_data", else a folder; a last component whose
// extension is exactly "note" is a note, existing or not; a path whose
// metadata cannot be read is missing; anything else is other.
PathKind classify_path(std::string_view path);

// The paths that name an existing file (links followed; folders do not
// count), in their order, duplicates kept.
std::vector<std::string> existing_files(const std::vector<std::string>& paths);

// The text after the last "." of the last component ("" when none: a
// component whose only "." is its first character, ".", ".." and names
// without a dot have none). Trailing separators are ignored.
std::string_view extension_of(std::string_view path);

} // namespace tn::shell_open
