#include "src/state/app_paths.h"
#include "src/state/private_folder.h"

#include "src/platform/user_folders.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <system_error>

namespace tn::state {

AppState app_paths()
{
    std::filesystem::path root = platform::roaming_data_dir() / "Tessarine";
    return AppState {
        .root = root,
        .settings = root / "settings.json",
        .home = root / "home.json",
        .ignored = root / "ignored.json",
        .ui_state = root / "ui-state.json",
        .icons = root / "icons",
        .recovery = root / "recovery",
        .backups = root / "backups",
        .index = root / "index",
    };
}

std::string os_error_text(int error_number)
{
    return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

Result<void> private_folder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return Error(os_error_text(error.value()));
    if (::chmod(folder.c_str(), 0700) != 0)
        return Error(os_error_text(errno));
    return {};
}

Result<std::filesystem::path> browser_profile_folder(const std::filesystem::path& app_root, std::string_view profile)
{
    std::filesystem::path browser = app_root / "browser";
    TRY(private_folder(browser));
    std::filesystem::path folder = browser / std::string(profile);
    TRY(private_folder(folder));
    return folder;
}

// Every folder here, the local one (the caches' parent) too, is the user's
// alone; one an older build left open is narrowed.
Result<void> ensure_app_dirs(const AppState& paths)
{
    for (const auto* folder : { &paths.root, &paths.icons, &paths.recovery, &paths.backups, &paths.index })
        TRY(private_folder(*folder));
    // The local one holds the caches: page text, pictures of notes, the print browser's profile.
    TRY(private_folder(platform::local_data_dir() / "Tessarine"));
    return {};
}

} // namespace tn::state
