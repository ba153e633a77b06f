#include "src/state/folders.h"

#include "src/platform/user_folders.h"

#include <ctime>
#include <system_error>

namespace tn::state {

namespace fs = std::filesystem;

fs::path cache_dir(std::string_view name)
{
    return platform::local_data_dir() / "Tessarine" / "cache" / std::string(name);
}

fs::path default_notes_dir()
{
    return platform::user_profile_dir() / "Documents" / "Tessarine";
}

fs::path corrupt_aside_path(const fs::path& file)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    fs::path aside = file;
    aside += std::string(".corrupt-") + stamp;
    return aside;
}

void move_aside_corrupt(const fs::path& file)
{
    std::error_code ignored;
    fs::rename(file, corrupt_aside_path(file), ignored);
}

} // namespace tn::state
