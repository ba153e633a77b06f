/*
 * Replaces files by writing a temp file beside the target, flushing it to the device, then
 * renaming it over the target and syncing the folder. Temp names carry the process id and a
 * counter, and matching temps older than an hour are swept before a new one is made. Before
 * replacing, the old file can be copied into a backups folder under the roaming data folder, named
 * by a hash of its resolved path. Renames and syncs go through file_steps(), and links are
 * followed before writing.
 */
#include "src/atomic/atomic_write.h"

#include "records/unique_fd.h"
#include "src/atomic/sha256.h"
#include "src/naming/text_case.h"
#include "src/platform/user_folders.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tn::atomic {

namespace fs = std::filesystem;

namespace {

// Up to 6 renames with 60 ms pauses between them, so a busy target delays a write by at most 300
// ms before it fails.
constexpr int kRenameTries = 6;
constexpr std::chrono::milliseconds kRenamePause { 60 };
constexpr std::chrono::seconds kStaleAge { 3600 };
// As many links as the kernel follows before it answers ELOOP.
constexpr int kMaxLinkHops = 40;

// Shared by all threads; fetch_add gives each temp name in this process its own number.
std::atomic<uint64_t> g_temp_counter { 0 };

std::string target_name(const fs::path& target)
{
    fs::path name = target.filename();
    // A target with no file name part, such as a path ending in a slash, is named "file".
    return name.empty() ? std::string("file") : naming::lossy_text(name);
}

FileError os_error(const std::error_code& error)
{
    return FileError::os(error.value());
}

void remove_quietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

FileResult<void> write_all(int descriptor, std::string_view data)
{
    size_t written = 0;
    while (written < data.size()) {
        // write may take only part of the data; the loop continues from where it stopped and
        // retries calls interrupted by a signal.
        ssize_t n = ::write(descriptor, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileError::os(errno);
        }
        written += static_cast<size_t>(n);
    }
    return {};
}

} // namespace

fs::path temp_path_for(const fs::path& target)
{
    uint64_t counter = g_temp_counter.fetch_add(1);
    // E.g. note.note in process 4321 with counter 7 gives "note.note.4321-7.tmp" in the target's
    // own folder.
    std::string name = target_name(target) + "." + std::to_string(::getpid()) + "-" + std::to_string(counter) + ".tmp";
    return target.parent_path() / name;
}

void sweep_stale_temps(const fs::path& target)
{
    fs::path name_path = target.filename();
    fs::path parent = target.parent_path();
    if (name_path.empty() || parent.empty())
        return;
    std::string prefix = naming::lossy_text(name_path) + ".";
    std::error_code error;
    fs::directory_iterator entries(parent, error);
    if (error)
        return;
    auto now = fs::file_time_type::clock::now();
    for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        std::string name = naming::lossy_text(it->path().filename());
        // Matches temps of any process for this target. The length check drops "a.note.tmp" for
        // prefix "a.note." (10 < 7 + 4), where prefix and suffix share the dot.
        if (!name.starts_with(prefix) || !name.ends_with(".tmp") || name.size() < prefix.size() + 4)
            continue;
        std::error_code time_error;
        auto modified = it->last_write_time(time_error);
        // Files whose time cannot be read or lies in the future are kept.
        if (time_error || modified > now)
            continue;
        if (std::chrono::duration_cast<std::chrono::seconds>(now - modified) > kStaleAge)
            remove_quietly(it->path());
    }
}

fs::path backups_folder()
{
    return platform::roaming_data_dir() / "Tessarine" / "backups";
}

std::string backup_key(const fs::path& target)
{
    std::string resolved;
    // The key uses the real path when it resolves, else the path as given, so links to one file
    // share a backup.
    if (char* real = ::realpath(target.c_str(), nullptr)) {
        resolved = real;
        std::free(real);
    } else {
        resolved = target.native();
    }
    // Lowercased, with slashes turned into backslashes, so paths differing only in case share a
    // key.
    std::string key = naming::unicode_lower(naming::lossy_utf8(resolved));
    for (char& c : key)
        if (c == '/')
            c = '\\';
    return key;
}

FileResult<fs::path> backup_path_for(const fs::path& target)
{
    fs::path folder = backups_folder();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return os_error(error);
    std::string name = target_name(target);
    // Slashes, backslashes and colons in the name become underscores so it stays one path
    // component.
    for (char& c : name)
        if (c == '/' || c == ':' || c == '\\')
            c = '_';
    // The hash of the key keeps same-named files from different folders apart; the readable name
    // follows it.
    return folder / (sha256_prefix16(backup_key(target)) + "_" + name + ".bak");
}

FileResult<void> backup_existing_file(const fs::path& target)
{
    fs::path backup = TRY(backup_path_for(target));
    // The new copy is complete on the device before it takes the slot, so a
    // full disk during the copy leaves the previous backup as it was.
    auto temp = copy_to_temp_beside(target, backup);
    if (temp.is_error()) {
        return FileError("backup " + naming::lossy_text(target) + " \xE2\x86\x92 " + naming::lossy_text(backup),
            temp.release_error());
    }
    auto replaced = replace_with_retries(temp.value(), backup);
    if (replaced.is_error()) {
        const FileError* cause = replaced.error().cause();
        // The cause of the replace error is reused so the system's text is not wrapped under two
        // "replace" messages.
        return FileError("replace the old backup " + naming::lossy_text(backup), cause ? *cause : replaced.error());
    }
    return {};
}

void backup_before_replace(const fs::path& target)
{
    std::error_code error;
    (void)fs::status(target, error);
    // No status means no file to back up or no access to it, so nothing is done.
    if (error)
        return;
    // A failed backup is only logged to stderr; the write still goes ahead.
    if (auto result = backup_existing_file(target); result.is_error()) {
        std::string line
            = "backup of " + naming::lossy_text(target) + " skipped: " + result.error().chain_text() + "\n";
        std::fputs(line.c_str(), stderr);
    }
    // Once the target exists, any <name>.bak beside it is removed, whether or not the backup
    // succeeded.
    remove_quietly(target.parent_path() / (target_name(target) + ".bak"));
}

int system_rename(const fs::path& from, const fs::path& to)
{
    return file_steps()->rename(from, to, Overwrite::Yes);
}

FileResult<void> sync_folder_of(const fs::path& file)
{
    fs::path folder = file.parent_path();
    if (int error = file_steps()->sync_folder(folder); error != 0)
        return FileError("sync the folder " + naming::lossy_text(folder), FileError::os(error));
    return {};
}

FileResult<void> replace_with_retries(const fs::path& temp, const fs::path& target, const RenameFn& rename)
{
    int last_error = 0;
    for (int attempt = 1; attempt <= kRenameTries; ++attempt) {
        last_error = rename ? rename(temp, target) : system_rename(temp, target);
        if (last_error == 0)
            return sync_folder_of(target);
        // Only EBUSY and ETXTBSY are retried; any other error fails at once.
        bool busy = last_error == EBUSY || last_error == ETXTBSY;
        if (!busy || attempt == kRenameTries)
            break;
        std::this_thread::sleep_for(kRenamePause);
    }
    // On failure the temp is removed and the target keeps its old content.
    remove_quietly(temp);
    return FileError("replace " + naming::lossy_text(target), FileError::os(last_error));
}

FileResult<void> place_new_file(const fs::path& temp, const fs::path& to)
{
    // Overwrite::No makes an existing file at `to` an error instead of replacing it.
    if (int error = file_steps()->rename(temp, to, Overwrite::No); error != 0) {
        remove_quietly(temp);
        return FileError("create " + naming::lossy_text(to), FileError::os(error));
    }
    return sync_folder_of(to);
}

FileResult<void> flush_and_close(UniqueFd descriptor)
{
    if (int error = file_steps()->sync_file(descriptor.get()); error != 0)
        return FileError::os(error);
    if (int error = descriptor.close())
        return FileError::os(error);
    return {};
}

FileResult<fs::path> resolve_write_target(const fs::path& target)
{
    fs::path current = target;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code error;
        fs::file_status status = fs::symlink_status(current, error);
        // A path that cannot be read or is not a link ends the walk, so a missing final target is
        // returned as the place to create.
        if (error || status.type() != fs::file_type::symlink)
            return current;
        fs::path link = fs::read_symlink(current, error);
        if (error)
            return FileError("follow the link " + naming::lossy_text(current), os_error(error));
        // A relative link is resolved against the folder holding the link: dir/a pointing to b
        // continues at dir/b.
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    // More than 40 hops is reported as ELOOP, as the kernel would.
    return FileError("follow the link " + naming::lossy_text(target), FileError::os(ELOOP));
}

FileResult<void> take_mode_of(int descriptor, const fs::path& target)
{
    struct stat old { };
    // A target that does not exist yet leaves the new file's mode as created.
    if (::stat(target.c_str(), &old) != 0)
        return {};
    struct stat fresh { };
    if (::fstat(descriptor, &fresh) != 0)
        return FileError::os(errno);
    // Only the owner's own group or root may hand a file over; otherwise the
    // new file stays the writer's, which can still read and write it.
    if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) && ::fchown(descriptor, old.st_uid, old.st_gid) != 0)
        (void)::fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
    // 07777 keeps the permission bits together with the set-user, set-group and sticky bits.
    if (::fchmod(descriptor, old.st_mode & 07777) != 0)
        return FileError::os(errno);
    return {};
}

FileResult<fs::path> copy_to_temp_beside(const fs::path& from, const fs::path& to)
{
    UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source)
        return FileError::os(errno);

    sweep_stale_temps(to);
    fs::path temp = temp_path_for(to);
    // O_EXCL with mode 0600 refuses an existing file and keeps the copy private until take_mode_of
    // gives it the source's mode.
    UniqueFd copy(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!copy)
        return FileError("create temp " + naming::lossy_text(temp), FileError::os(errno));
    // Every failure after creation closes and deletes the temp before returning.
    auto fail = [&](FileError error) -> FileResult<fs::path> {
        copy.reset();
        remove_quietly(temp);
        return error;
    };
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(source.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(FileError::os(errno));
        if (n == 0)
            break;
        if (auto written = write_all(copy.get(), std::string_view(buffer, static_cast<size_t>(n))); written.is_error())
            return fail(written.release_error());
    }
    if (auto kept = take_mode_of(copy.get(), from); kept.is_error())
        return fail(kept.release_error());
    if (auto flushed = flush_and_close(std::move(copy)); flushed.is_error())
        return fail(flushed.release_error());
    return temp;
}

FileResult<void> write_file_atomic(const fs::path& given, std::string_view data, Backup backup)
{
    // A note reached through a link is written where the link points, so the
    // link stays a link.
    fs::path target = TRY(resolve_write_target(given));
    fs::path parent = target.parent_path();
    std::error_code error;
    fs::create_directories(parent.empty() ? fs::path(".") : parent, error);
    if (error)
        return os_error(error);

    sweep_stale_temps(target);
    fs::path temp = temp_path_for(target);
    // Unlike copy_to_temp_beside, this temp is created with 0666 less the umask and truncated if
    // it exists.
    UniqueFd descriptor(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!descriptor)
        return FileError("create temp " + naming::lossy_text(temp), FileError::os(errno));
    auto written = write_all(descriptor.get(), data);
    if (written.is_ok())
        written = take_mode_of(descriptor.get(), target);
    if (written.is_error()) {
        remove_quietly(temp);
        return written.release_error();
    }
    if (auto flushed = flush_and_close(std::move(descriptor)); flushed.is_error()) {
        remove_quietly(temp);
        return flushed.release_error();
    }

    // The backup is taken only after the new data is on the device, so a write that failed earlier
    // leaves the old file and its backups untouched.
    if (backup == Backup::Yes)
        backup_before_replace(target);
    return replace_with_retries(temp, target);
}

// Reads the whole file into memory with no size limit, retrying reads interrupted by a signal.
FileResult<std::string> read_file_bytes(const fs::path& path)
{
    UniqueFd descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!descriptor)
        return FileError::os(errno);
    std::string content;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(descriptor.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileError::os(errno);
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<size_t>(n));
    }
    return content;
}

} // namespace tn::atomic
