/*
 * Seals and opens small secrets with a libsodium secret box whose 32-byte key comes from a key
 * file under the user's data folder or from an installed SecretKeyStore. A key is created only
 * when protecting. protected_data() answers the installed ProtectedData, else one shared SecretBox
 * whose mutex serialises key lookup and creation within the process. The key file is read only
 * when it and its folder belong to the effective user and are closed to others. It is written with
 * exclusive creation and synced, and it is removed when any of those steps fails. A box holds the
 * nonce, then the tag and ciphertext.
 */
#include "src/platform/protected_data.h"

#include "records/unique_fd.h"
#include "src/platform/installed.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tn::platform {

namespace {

constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;
static_assert(kKeySize == 32);

Error errno_error(int error_number)
{
    return Error(errno_text(error_number));
}

// XDG_DATA_HOME counts only when absolute; otherwise HOME's .local/share is used, and an unset or
// empty HOME roots the path at /.
std::filesystem::path key_folder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return std::filesystem::path(data) / "tessarine";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/") / ".local/share/tessarine";
}

// The key file's bytes; nothing when there is no file. A file or folder that
// others may read or write, or that is not ours, is refused.
Result<std::optional<std::string>> read_key_file(const std::filesystem::path& file)
{
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT)
            return std::optional<std::string>();
        return errno_error(errno);
    }
    struct stat info { };
    struct stat folder { };
    // One byte more than a key is asked for, so a longer file reads 33 bytes and is refused just
    // like a shorter one.
    std::string key(kKeySize + 1, '\0');
    ssize_t got = -1;
    int failure = 0;
    // The file is checked through the open descriptor, so the checked file is the one read;
    // O_NOFOLLOW already made a symlink fail at open. The folder is checked by its path.
    if (::fstat(fd.get(), &info) != 0 || ::stat(file.parent_path().c_str(), &folder) != 0)
        failure = errno;
    else if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0
        || folder.st_uid != ::geteuid() || (folder.st_mode & 022) != 0)
        failure = EACCES;
    else if ((got = ::read(fd.get(), key.data(), key.size())) < 0)
        failure = errno;
    if (failure)
        return errno_error(failure);
    // A short, empty or overlong file is EBADMSG, not "no file", so no new key is made over it.
    if (got != static_cast<ssize_t>(kKeySize))
        return errno_error(EBADMSG);
    key.resize(kKeySize);
    return std::optional<std::string>(std::move(key));
}

Result<void> write_key_file(const std::filesystem::path& file, const std::string& key)
{
    std::filesystem::path folder = file.parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return errno_error(error.value());
    // chmod also runs on a folder that already existed, so the later read's folder check (no group
    // or other write) passes.
    if (::chmod(folder.c_str(), 0700) != 0)
        return errno_error(errno);
    // O_EXCL makes a file that appeared since the read fail here instead of overwriting another
    // key.
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd)
        return errno_error(errno);
    int failure = 0;
    // A short write that leaves errno at zero is reported as EIO.
    if (::write(fd.get(), key.data(), key.size()) != static_cast<ssize_t>(key.size()) || ::fsync(fd.get()) != 0)
        failure = errno ? errno : EIO;
    // Close's answer counts only when nothing failed before it.
    if (int closed = fd.close(); !failure)
        failure = closed;
    if (failure) {
        ::unlink(file.c_str());
        return errno_error(failure);
    }
    // Syncing the folder makes the new entry durable; a failure here is ignored.
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.get());
    return {};
}

class SecretBox final : public ProtectedData {
public:
    Result<std::string> protect(const std::string& plain) override
    {
        std::scoped_lock lock(m_mutex);
        // With create set, find_key answers a key or an error, never nothing, so value() is
        // reached only with a key.
        std::string key = TRY(find_key(true)).value();
        // Nonce (24 bytes), tag (16 bytes), then ciphertext as long as the plain text: 10 plain
        // bytes give a 50-byte box.
        std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
        auto* out = reinterpret_cast<unsigned char*>(box.data());
        randombytes_buf(out, crypto_secretbox_NONCEBYTES);
        crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
            plain.size(), out, reinterpret_cast<const unsigned char*>(key.data()));
        sodium_memzero(key.data(), key.size());
        return box;
    }

    Result<std::string> unprotect(const std::string& box) override
    {
        std::optional<std::string> key;
        {
            std::scoped_lock lock(m_mutex);
            // Opening never creates a key: with no key found, the box is refused below as EBADMSG.
            key = TRY(find_key(false));
        }
        // A box under 40 bytes cannot hold nonce and tag.
        if (!key || box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
            return errno_error(EBADMSG);
        const auto* in = reinterpret_cast<const unsigned char*>(box.data());
        std::string plain(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
        int opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
            in + crypto_secretbox_NONCEBYTES, box.size() - crypto_secretbox_NONCEBYTES, in,
            reinterpret_cast<const unsigned char*>(key->data()));
        sodium_memzero(key->data(), key->size());
        // A wrong key or any changed byte fails authentication, and the plain text is not
        // returned.
        if (opened != 0)
            return errno_error(EBADMSG);
        return plain;
    }

private:
    // The key file first, then the secret store; with `create`, a new key
    // goes to the secret store when it answers, else to the key file.
    Result<std::optional<std::string>> find_key(bool create)
    {
        // sodium_init may be called on every lookup; after the first success it answers 1, and
        // only a failure is negative.
        if (sodium_init() < 0)
            return errno_error(ENOSYS);
        std::filesystem::path file = key_folder() / "protect.key";
        // The key file wins over the store, and a refused or malformed key file stops the lookup
        // with its error instead of falling through.
        if (auto from_file = TRY(read_key_file(file)))
            return from_file;
        std::shared_ptr<SecretKeyStore> store = Installed<SecretKeyStore>::get();
        bool store_answers = false;
        if (store) {
            auto stored = store->lookup();
            // A stored value of the wrong size is treated like no value, but the store still
            // counts as answering.
            if (stored && stored.value() && stored.value()->size() == kKeySize)
                return stored.release_value();
            store_answers = bool(stored);
        }
        if (!create)
            return std::optional<std::string>();
        std::string key(kKeySize, '\0');
        randombytes_buf(key.data(), key.size());
        // When the store refuses to keep the new key, the key file is written instead.
        if (store_answers && store->store(key))
            return std::optional<std::string>(key);
        TRY(write_key_file(file, key));
        return std::optional<std::string>(key);
    }

    std::mutex m_mutex;
};

} // namespace

// For example, error 2 gives "No such file or directory (0x00000002)" with glibc's text.
std::string errno_text(int error_number)
{
    char text[48];
    std::snprintf(text, sizeof(text), " (0x%08X)", static_cast<unsigned>(error_number));
    return std::strerror(error_number) + std::string(text);
}

std::shared_ptr<ProtectedData> protected_data()
{
    if (auto installed = Installed<ProtectedData>::get())
        return installed;
    // Built once on the first call that finds nothing installed and shared by every later such
    // call; the static's initialisation is thread-safe.
    static const std::shared_ptr<ProtectedData> fallback = std::make_shared<SecretBox>();
    return fallback;
}

} // namespace tn::platform
