#include "src/state/app_paths.h"

#include "src/platform/user_folders.h"

#include <cstring>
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

Result<void> ensure_app_dirs(const AppState& paths)
{
    for (const auto* folder : { &paths.root, &paths.icons, &paths.recovery, &paths.backups, &paths.index }) {
        std::error_code error;
        std::filesystem::create_directories(*folder, error);
        if (error)
            return Error(os_error_text(error.value()));
    }
    return {};
}

} // namespace tn::state
