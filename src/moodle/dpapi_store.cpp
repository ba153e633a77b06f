/*
 * Seals secrets with the installed platform::ProtectedData and keeps them in files. dpapi_protect
 * and dpapi_unprotect seal and open text. dpapi_store_write flushes a sealed box into a staged
 * sibling, then renames it over the target. dpapi_read opens a file's box back into text. Writes
 * to one path are serialized by a per-path mutex held in a process-wide table; reads take no lock.
 * Failed system calls become Error values built from the errno text.
 */
#include "src/moodle/dpapi_store.h"

#include "records/unique_fd.h"
#include "src/platform/protected_data.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tn::moodle {

namespace {

Error errno_error(int error_number)
{
    return Error(platform::errno_text(error_number));
}

// Each distinct path gets one mutex, made on first use and kept for the life of the process. The
// returned reference stays valid after the table lock is dropped, because unique_ptr keeps each
// mutex at a fixed address while the map grows. Two spellings of one file compare unequal and get
// different mutexes.
std::mutex& path_mutex(const std::filesystem::path& target)
{
    static std::mutex table_mutex;
    static std::map<std::filesystem::path, std::unique_ptr<std::mutex>> table;
    std::scoped_lock lock(table_mutex);
    auto& slot = table[target];
    if (!slot)
        slot = std::make_unique<std::mutex>();
    return *slot;
}

// write may store fewer bytes than asked, so this loops until all are written. EINTR retries the
// call, and any other error ends the loop. An empty string writes nothing and succeeds.
Result<void> write_all(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return errno_error(errno);
        }
        done += static_cast<size_t>(wrote);
    }
    return {};
}

} // namespace

// An empty box counts as a failure even when protect succeeded, so an empty file is never stored.
Result<std::string> dpapi_protect(const std::string& plain)
{
    std::string box = TRY(platform::protected_data()->protect(plain));
    if (box.empty())
        return Error("Could not encrypt the sign-in.");
    return box;
}

Result<std::string> dpapi_unprotect(const std::string& box)
{
    std::string plain = TRY(platform::protected_data()->unprotect(box));
    if (plain.empty())
        return Error("Could not decrypt the sign-in.");
    return plain;
}

// Example: ".../moodle_login.dpapi" is staged as ".../moodle_login.dpapi.tmp", because
// replace_extension swaps the last extension. The lock is taken before the open, so two writers
// never share the staged file.
Result<void> dpapi_store_write(const std::filesystem::path& target, const std::string& bytes)
{
    std::filesystem::path staged = target;
    staged.replace_extension("dpapi.tmp");
    std::scoped_lock lock(path_mutex(target));
    UniqueFd fd(::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd)
        return errno_error(errno);
    // The mode 0600 at open applies only to a newly created file, so fchmod sets it again on a
    // staged file left from before. fchmod, write and fsync each run only if the step before
    // succeeded.
    Result<void> written = ::fchmod(fd.get(), 0600) != 0 ? errno_error(errno) : write_all(fd.get(), bytes);
    if (written && ::fsync(fd.get()) != 0)
        written = errno_error(errno);
    // The descriptor is closed before any result is checked, so it is released on every path. A
    // write error takes precedence over a close error.
    int closed = fd.close();
    TRY(written);
    if (closed)
        return errno_error(closed);
    // The rename follows the flush, so the target holds either the old bytes or all the new ones.
    if (::rename(staged.c_str(), target.c_str()) != 0)
        return errno_error(errno);
    // Flushing the folder makes the rename durable. Failing to open or flush it is ignored,
    // because the new file is already in place.
    UniqueFd folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        ::fsync(folder.get());
    return {};
}

// lstat does not follow links, so a missing path, a link or a folder reads as nothing rather than
// an error.
Result<std::optional<std::string>> dpapi_read(const std::filesystem::path& file)
{
    if (!regular_file_at(file))
        return std::optional<std::string>();
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return errno_error(errno);
    std::string bytes;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno_error(errno);
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    // An empty file fails here, inside dpapi_unprotect.
    return std::optional<std::string>(TRY(dpapi_unprotect(bytes)));
}

bool regular_file_at(const std::filesystem::path& file)
{
    struct stat info { };
    return ::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// ENOENT counts as success; any other unlink failure is reported.
Result<void> remove_if_present(const std::filesystem::path& file)
{
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        return errno_error(errno);
    return {};
}

} // namespace tn::moodle
