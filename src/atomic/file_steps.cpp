#include "src/atomic/file_steps.h"

#include "records/unique_fd.h"
#include "src/platform/installed.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tn::atomic {

int FileSteps::sync_file(int descriptor)
{
    return ::fsync(descriptor) == 0 ? 0 : errno;
}

int FileSteps::rename(const std::filesystem::path& from, const std::filesystem::path& to, Overwrite overwrite)
{
    if (overwrite == Overwrite::Yes)
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a hard link also fails
    // when the name is taken, and the temporary name then goes.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

int FileSteps::sync_folder(const std::filesystem::path& folder)
{
    UniqueFd descriptor(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor)
        return errno;
    int result = ::fsync(descriptor.get()) == 0 ? 0 : errno;
    // A file system that cannot sync a folder (EINVAL) keeps its names by its
    // own rules; there is nothing more to ask of it.
    return result == EINVAL ? 0 : result;
}

std::shared_ptr<FileSteps> file_steps()
{
    if (auto installed = platform::Installed<FileSteps>::get())
        return installed;
    static const auto system = std::make_shared<FileSteps>();
    return system;
}

} // namespace tn::atomic
