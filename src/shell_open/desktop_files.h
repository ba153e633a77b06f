#pragma once

// The freedesktop files through which the desktop learns about a program:
// where they live, how values in them are escaped, and how the per-user
// default-application list is edited without disturbing other entries.

#include "records/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tn::shell_open {

// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path data_home();
// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path config_home();

// One argument of a desktop entry's Exec key, as it is written in the file:
// quoted, with the characters special inside quotes escaped, then escaped
// again as a key-file string, and "%" doubled so it is no field code.
std::string exec_argument(std::string_view argument);

// Sets `mime_type`'s default application in the text of a mimeapps.list,
// keeping every other line; adds the [Default Applications] group when it is
// missing. Answers the new text.
std::string with_default_application(
    std::string_view mimeapps, std::string_view mime_type, std::string_view desktop_id);

// Writes `bytes` to `path` through a temporary file beside it and a rename,
// creating missing folders; a reader never sees half a file.
Result<void> write_file_replacing(const std::filesystem::path& path, std::string_view bytes);

} // namespace tn::shell_open
