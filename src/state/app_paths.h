#pragma once

// The application's folders and state files.

#include "records/result.h"

#include <filesystem>
#include <string_view>

namespace tn::state {

// The nine application paths, built once at start-up and shared read-only.
struct AppState {
    std::filesystem::path root;
    std::filesystem::path settings;
    std::filesystem::path home;
    std::filesystem::path ignored;
    std::filesystem::path ui_state;
    std::filesystem::path icons;
    std::filesystem::path recovery;
    std::filesystem::path backups;
    std::filesystem::path index;
};

// The paths under the folder "Tessarine" of the roaming data folder. Never fails.
AppState app_paths();

// Creates root, icons, recovery, backups and index, in that order, with any
// missing parents; stops at the first failure and answers its text.
Result<void> ensure_app_dirs(const AppState& paths);

// <application folder>/browser/<profile>, the website data of one child view:
// made when missing, and it and browser/ narrowed to mode 0700 (cookies and
// saved sign-ins are no one else's).
Result<std::filesystem::path> browser_profile_folder(const std::filesystem::path& app_root, std::string_view profile);

// "<system message> (os error N)", the form every operating-system failure takes.
std::string os_error_text(int error_number);

} // namespace tn::state
