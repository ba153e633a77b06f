/*
 * Detects whether a note file changed since it was stamped and, if so, saves the on-disk version
 * beside it. stamp_file hashes the whole file. changed_since compares sizes first and rehashes
 * only when they match. keep_changed_on_disk builds on changed_since, skips the copy when
 * identical bytes already exist nearby, and otherwise copies the file under a free "changed on
 * disk" name.
 */
#include "src/note/disk_guard.h"

#include "records/unique_fd.h"
#include "src/atomic/atomic_write.h"
#include "src/atomic/same_content.h"
#include "src/atomic/sha256.h"
#include "src/naming/note_naming.h"
#include "src/naming/text_case.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tn::note {

namespace fs = std::filesystem;
using atomic::FileError;
using atomic::FileResult;

namespace {

constexpr std::string_view kCopyLabel = "changed on disk";

} // namespace

FileResult<DiskStamp> stamp_file(const fs::path& path)
{
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file)
        return FileError("read " + naming::lossy_text(path), FileError::os(errno));
    struct stat info { };
    // Size and modification time come from the opened descriptor, so they describe the same file
    // the loop hashes even if the path is replaced meanwhile.
    if (::fstat(file.get(), &info) != 0)
        return FileError("read " + naming::lossy_text(path), FileError::os(errno));
    atomic::Sha256 hasher;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FileError("read " + naming::lossy_text(path), FileError::os(errno));
        if (n == 0)
            break;
        hasher.update(buffer, static_cast<size_t>(n));
    }
    // Nanoseconds since the epoch, kept as decimal text: 2 s and 5 ns become "2000000005".
    int64_t modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return DiskStamp { static_cast<uint64_t>(info.st_size), std::to_string(modified),
        atomic::hex_lower(hasher.finish()) };
}

FileResult<bool> changed_since(const fs::path& path, const DiskStamp& stamp)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return false;
        return FileError("read " + naming::lossy_text(path), FileError::os(errno));
    }
    // The size settles most changes without reading the file.
    if (static_cast<uint64_t>(info.st_size) != stamp.size)
        return true;
    DiskStamp now = TRY(stamp_file(path));
    // The size is compared again because the file may have changed between the stat above and this
    // read.
    return now.size != stamp.size || now.sha256 != stamp.sha256;
}

FileResult<std::optional<fs::path>> keep_changed_on_disk(
    const fs::path& path, const std::optional<DiskStamp>& stamp, const fs::path& replacement)
{
    // Without a stamp nothing is compared or read, and the answer is empty.
    if (!stamp || !TRY(changed_since(path, *stamp)))
        return std::optional<fs::path>();
    if ((!replacement.empty() && atomic::same_content(path, replacement))
        || atomic::same_content_beside(path, replacement))
        return std::optional<fs::path>();
    std::optional<fs::path> copy = naming::free_copy_name(path, kCopyLabel);
    if (!copy)
        return FileError("no free name for a copy beside " + naming::lossy_text(path));
    // The bytes go to a temporary file beside the copy first, and only then is that file placed
    // under the copy's name.
    fs::path temp = TRY(atomic::copy_to_temp_beside(path, *copy));
    TRY(atomic::place_new_file(temp, *copy));
    return copy;
}

} // namespace tn::note
