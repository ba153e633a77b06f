#pragma once

// Opening .note files with Tessarine, for the current user, the freedesktop
// way. Four writes, in the order a double-click needs them resolved:
//   1. the default application for the note type (mimeapps.list),
//   2. the note type itself and its *.note pattern (a shared-mime-info package),
//   3. the type's icon and the program's icon (hicolor icon theme),
//   4. the desktop entry whose Exec passes the clicked file to the program,
// then the desktop's caches are refreshed where their tools are installed.

#include "records/result.h"
#include "src/platform/process.h"

#include <filesystem>
#include <string_view>

namespace tn::shell_open {

inline constexpr std::string_view kNoteMimeType = "application/x-tessarine-note";
inline constexpr std::string_view kDesktopId = "tessarine.desktop";

// Where the four writes go.
struct AssociationFiles {
    std::filesystem::path mimeapps_list;
    std::filesystem::path mime_package;
    std::filesystem::path type_icon;
    std::filesystem::path app_icon;
    std::filesystem::path desktop_entry;
    std::filesystem::path mime_folder; // what update-mime-database refreshes
    std::filesystem::path applications_folder; // what update-desktop-database refreshes

    // Under `data_home` and `config_home` (normally the XDG folders).
    static AssociationFiles under(const std::filesystem::path& data_home, const std::filesystem::path& config_home);
};

// The failure texts, one per step.
inline constexpr std::string_view kProgramNotFound = "Could not find Tessarine's program file";
inline constexpr std::string_view kPathHasQuote
    = "Tessarine's path contains a quote, so it cannot be registered safely";
inline constexpr std::string_view kPathHasControl
    = "Tessarine's path contains a line break or another control character, so it cannot be registered safely";
inline constexpr std::string_view kPathNotText
    = "Tessarine's path is not valid UTF-8 text, so it cannot be registered safely";
inline constexpr std::string_view kMapFailed = "Could not map .note files to Tessarine";
inline constexpr std::string_view kTypeFailed = "Could not create the Tessarine note type";
inline constexpr std::string_view kIconFailed = "Could not set the .note icon";
inline constexpr std::string_view kCommandFailed = "Could not set the command that opens .note files";

// The desktop entry that starts `program` with the clicked file.
std::string desktop_entry_text(std::string_view program, const std::filesystem::path& icon);
// The shared-mime-info package of the note type.
std::string mime_package_text();

// Runs the steps for `program` (the running executable, or an error when it
// could not be found). Stops at the first failed write and answers its text;
// files written before stay written. Refreshing the caches never fails the
// command: the files are in place, and the desktop reads them on its next scan.
Result<void> register_file_association(const Result<std::filesystem::path>& program, const AssociationFiles& files,
    std::string_view icon_png, platform::Processes& processes);

// The command: the running program, the user's XDG folders, the built-in icon.
Result<void> register_file_association();

} // namespace tn::shell_open
