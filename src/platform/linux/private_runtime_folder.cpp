/*
 * Finds or creates the user's runtime folder and accepts it only after checking what is actually
 * on disk. `mkdir` may find a folder already there, so `lstat` (which does not follow links) then
 * checks that it is a real directory, owned by this uid, with no group or other permission bits.
 */
#include "src/platform/linux/private_runtime_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tn::platform {

Result<std::filesystem::path> private_runtime_folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path folder = (runtime && *runtime)
        ? std::filesystem::path(runtime) / "tessarine"
        : std::filesystem::path("/tmp") / ("tessarine-" + std::to_string(getuid()));
    // `EEXIST` is not an error here, because the checks below decide whether an existing folder is
    // acceptable.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Error(std::string("cannot create ") + folder.string() + ": " + std::strerror(errno));
    // For example, mode 0750 fails because `0750 & 077` is nonzero.
    struct stat info { };
    if (lstat(folder.c_str(), &info) != 0)
        return Error(std::string("cannot inspect ") + folder.string() + ": " + std::strerror(errno));
    // A folder someone else made for us, or a link, is not ours to trust.
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0)
        return Error(folder.string() + " is not a private folder of this user");
    return folder;
}

} // namespace tn::platform
