/*
 * Builds the cache and notes paths from the platform folders, prunes old plain files by
 * modification time, and renames damaged files aside under a local time stamp.
 */
#include "src/state/folders.h"

#include "src/platform/user_folders.h"

#include <ctime>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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

void prune_old_files(const fs::path& folder, uint64_t days)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return;
    // Days become seconds with saturation: a count above UINT64_MAX / 86400 would overflow, so the
    // limit becomes UINT64_MAX and no file is old enough.
    const uint64_t limit = days > UINT64_MAX / 86400 ? UINT64_MAX : days * 86400;
    const std::time_t now = std::time(nullptr);
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error)
            break;
        struct stat info { };
        if (lstat(entries->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Skipping future times keeps now - st_mtime non-negative before the unsigned cast.
        if (info.st_mtime > now)
            continue;
        // Whole seconds, so a file exactly the limit old stays.
        if (static_cast<uint64_t>(now - info.st_mtime) > limit)
            (void)::unlink(entries->path().c_str());
    }
    (void)::rmdir(folder.c_str());
}

fs::path corrupt_aside_path(const fs::path& file)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    // Fourteen digits and the terminator fit the 32-byte buffer.
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    fs::path aside = file;
    aside += std::string(".corrupt-") + stamp;
    return aside;
}

void move_aside_corrupt(const fs::path& file)
{
    std::error_code ignored;
    // The error-code form keeps a failed rename from throwing; nothing is reported.
    fs::rename(file, corrupt_aside_path(file), ignored);
}

} // namespace tn::state
