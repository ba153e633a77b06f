/*
 * Carries out the media commands' blocking work: storing bytes or a chosen file through the media
 * store, saving a medium through the atomic writer, and opening a medium as a copy in a per-user
 * private temporary folder. Most failures become the short codes the front end looks up. Opening
 * reads the medium whole, names a folder after its content hash, reuses a copy there that already
 * holds the same bytes, else writes one and renames it into place, and then hands it to the
 * platform opener.
 */
#include "src/attachments/attachments.h"

#include "records/unique_fd.h"
#include "src/atomic/atomic_write.h"
#include "src/atomic/sha256.h"
#include "src/attachments/open_name.h"
#include "src/media/media_registry.h"
#include "src/media/media_store.h"
#include "src/platform/clipboard.h"
#include "src/platform/opener.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tn::attachments {

namespace fs = std::filesystem;

namespace {

// The name is empty for bytes put directly and the chosen file's name for an import.
StoredMedia stored_media(const media::StoredMediaFacts& facts, std::string name)
{
    return StoredMedia { facts.key, facts.mime, facts.size, std::move(name) };
}

// One folder level that only this user can enter; a link or a foreign
// folder in its place is refused, never followed.
Result<void> ensure_private_folder(const fs::path& folder)
{
    // EEXIST is accepted here; the lstat below then decides whether the existing entry will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Error("cannot create " + folder.string());
    struct stat info { };
    // lstat does not follow a link, so a link in the folder's place is not a directory and is
    // refused; any group or other bit also refuses it, e.g. mode 0755 fails because 0755 & 077 is
    // 055.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0)
        return Error(folder.string() + " is not a private folder of this user");
    return {};
}

enum class Holds { Same, Different, Nothing };

// A missing file is Nothing; a link (O_NOFOLLOW fails its open), another open error, a non-regular
// file, a size mismatch or a read error is Different.
Holds compare_file(const fs::path& path, std::string_view bytes)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        return errno == ENOENT ? Holds::Nothing : Holds::Different;
    struct stat info { };
    bool same
        = ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) == bytes.size();
    std::string buffer(65536, '\0');
    size_t at = 0;
    while (same) {
        ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A clean end of file is Same only when every expected byte was matched, so a file
            // that shrank while being read is Different.
            same = n == 0 && at == bytes.size();
            break;
        }
        // A block running past the expected length, as from a file that grew after fstat, is
        // Different without comparing.
        same = at + static_cast<size_t>(n) <= bytes.size()
            && bytes.compare(at, static_cast<size_t>(n), buffer.data(), static_cast<size_t>(n)) == 0;
        at += static_cast<size_t>(n);
    }
    return same ? Holds::Same : Holds::Different;
}

// A new file beside the target (never through a link, never executable),
// then renamed over it, so a program that has the old copy open keeps
// reading whole bytes.
Result<void> write_copy(const fs::path& target, std::string_view bytes)
{
    fs::path temp = atomic::temp_path_for(target);
    // O_EXCL refuses an existing name, and mode 0600 keeps the copy private and not executable.
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd)
        return Error("file-open-failed");
    size_t at = 0;
    bool written = true;
    while (at < bytes.size()) {
        ssize_t n = ::write(fd.get(), bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            written = false;
            break;
        }
        at += static_cast<size_t>(n);
    }
    // The close result counts, since a write error can surface only at close.
    written = fd.close() == 0 && written;
    // On any failure the temporary file is removed; the target keeps what it held.
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return Error("file-open-failed");
    }
    return {};
}

bool has_executable_bit(const fs::path& path)
{
    struct stat info { };
    // Any of the owner, group or other execute bits counts, read from the entry itself.
    return ::lstat(path.c_str(), &info) == 0 && (info.st_mode & 0111) != 0;
}

} // namespace

std::string media_put_extension(const std::optional<std::string>& header)
{
    if (!header)
        return "bin";
    // Any byte other than tab or space through tilde, such as a newline or a byte of a UTF-8
    // character, turns the whole value into "bin".
    for (char c : *header)
        if (!(c == '\t' || (c >= 0x20 && c <= 0x7E)))
            return "bin";
    return *header;
}

Result<StoredMedia> media_put_task(std::string_view bytes, std::string_view extension)
{
    auto stored = media::store_media_bytes(bytes, extension);
    // Only the store's outermost message is kept, dropping its causes.
    if (stored.is_error())
        return stored.error().outermost();
    return stored_media(stored.value(), "");
}

Result<std::optional<StoredMedia>> clipboard_image_task()
{
    auto clipboard = platform::clipboard();
    // No installed clipboard is treated like a clipboard without a picture.
    std::optional<std::string> png = clipboard ? clipboard->read_clipboard_png() : std::nullopt;
    if (!png)
        return std::optional<StoredMedia>();
    StoredMedia stored = TRY(media_put_task(*png, "png"));
    return std::optional<StoredMedia>(std::move(stored));
}

Result<StoredMedia> import_media_path(const fs::path& path)
{
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    // fs::status follows links, so a link to a file is judged by that file and a broken link is
    // missing.
    if (error || !fs::exists(status))
        return Error("file-missing");
    if (fs::is_directory(status))
        return Error("file-folder");
    // Only regular files are checked here: 104857600 bytes passes, 104857601 fails. A size error
    // skips the check, leaving the import, which is also handed kMediaLimit.
    if (fs::is_regular_file(status) && fs::file_size(path, error) > kMediaLimit && !error)
        return Error("file-too-large");
    auto imported = media::import_media_file(path, kMediaLimit);
    if (imported.is_error())
        return Error("file-unreadable");
    // A path without a file name part, such as one ending in a slash, takes the name "file".
    std::string name = path.has_filename() ? path.filename().string() : std::string("file");
    return stored_media(imported.value(), name);
}

Result<void> media_save_as_task(std::string_view key, const fs::path& dest)
{
    // Offset 0 through media::kToEnd reads the whole medium into memory.
    auto bytes = media::read_media_range(key, 0, media::kToEnd);
    if (bytes.is_error())
        return Error("file-save-failed");
    if (atomic::write_file_atomic(dest, bytes.value(), atomic::Backup::No).is_error())
        return Error("file-save-failed");
    return {};
}

Result<fs::path> private_temp_folder()
{
    const char* tmpdir = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    fs::path base = (tmpdir && *tmpdir) ? fs::path(tmpdir) : fs::path("/tmp");
    // The uid keeps users of a shared temporary folder apart; uid 1000 gives "tessarine-1000".
    fs::path folder = base / ("tessarine-" + std::to_string(::getuid()));
    TRY(ensure_private_folder(folder));
    return folder;
}

Result<fs::path> open_files_folder()
{
    // Each level is checked on its own, the parent first through private_temp_folder.
    fs::path folder = TRY(private_temp_folder()) / "Tessarine open files";
    TRY(ensure_private_folder(folder));
    return folder;
}

Result<OpenHow> open_attachment_files(std::string_view key, std::string_view name)
{
    const Error failed("file-open-failed");
    auto bytes = media::read_media_range(key, 0, media::kToEnd);
    if (bytes.is_error())
        return failed;
    auto root = open_files_folder();
    if (root.is_error())
        return failed;
    // Naming the folder by content hash lets the same bytes opened twice share one folder while
    // different media with the same name stay apart.
    fs::path folder = root.value() / atomic::sha256_prefix16(bytes.value());
    if (ensure_private_folder(folder).is_error())
        return failed;

    std::string file_name = open_file_name(name);
    fs::path file = folder / file_name;
    // Any answer but Same, including a missing file, leads to a new copy.
    if (compare_file(file, bytes.value()) != Holds::Same) {
        // A copy that another program holds and that cannot be replaced is
        // still the file to open.
        struct stat left { };
        if (write_copy(file, bytes.value()).is_error() && ::lstat(file.c_str(), &left) != 0)
            return failed;
    }

    std::shared_ptr<platform::Opener> opener = platform::opener();
    // A runnable name or an execute bit on the entry on disk leads to show_file instead of
    // open_file.
    if (is_runnable_name(file_name) || has_executable_bit(file)) {
        if (opener->show_file(file).is_error())
            return failed;
        return OpenHow::Shown;
    }
    if (opener->open_file(file).is_error())
        return failed;
    return OpenHow::Opened;
}

} // namespace tn::attachments
