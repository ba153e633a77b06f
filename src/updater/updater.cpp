/*
 * Implements the updater's three steps: fetching and reading the manifest, downloading and
 * verifying a package, and replacing the program file. download_update parses the key and
 * signature and checks the signed version before the transfer. It then verifies the downloaded
 * bytes and repeats the version check, and it is the only maker of the VerifiedPackage that
 * install_update requires. Installing writes the bytes to a hidden temporary file in the program's
 * folder, copies the old permission bits, syncs, and renames it over the program. A failure before
 * the rename removes the temporary file.
 */
#include "src/updater/updater.h"

#include "config/app_context.h"
#include "config/update_server.h"
#include "records/text/ascii.h"
#include "records/unique_fd.h"
#include "src/platform/program_file.h"
#include "src/updater/fetch.h"
#include "src/updater/minisign.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tn::updater {

namespace {

constexpr std::string_view kNotAProgram = "The update package is not a program for this computer.";
constexpr std::string_view kNoSignedVersion
    = "The update's signature does not name its version (\"version:\" in the trusted comment); it was not installed.";

std::string os_error(int error_number)
{
    return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

// The architecture is fixed at compile time from the compiler's target macros. Any unlisted target
// gives "unknown", which then goes into the manifest address.
std::string build_arch()
{
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i686";
#else
    return "unknown";
#endif
}

// A temporary file beside the target that is removed unless it was renamed
// into place.
class TemporaryBeside {
public:
    static Result<TemporaryBeside> create(const std::filesystem::path& target)
    {
        // For example, /opt/app/prog gives /opt/app/.prog.update-XXXXXX. mkostemp replaces the six
        // X in place, so pattern then holds the real path. Keeping the file in the same folder
        // puts the later rename on one file system.
        std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
        int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return Error(os_error(errno));
        return TemporaryBeside(fd, pattern);
    }
    TemporaryBeside(TemporaryBeside&& other) noexcept
        : m_fd(std::move(other.m_fd))
        , m_path(std::move(other.m_path))
        , m_keep(other.m_keep)
    {
        // The moved-from object is marked as kept, so its destructor does not unlink the path the
        // new object now owns.
        other.m_keep = true;
    }
    ~TemporaryBeside()
    {
        // The descriptor is closed before unlinking. After a successful rename m_keep is true, and
        // the file, now the program, stays.
        m_fd.reset();
        if (!m_keep)
            ::unlink(m_path.c_str());
    }

    Result<void> write_all(std::string_view bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t wrote = ::write(m_fd.get(), bytes.data() + done, bytes.size() - done);
            // Interrupted writes are retried, and short writes continue from the byte where they
            // stopped.
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote < 0)
                return Error(os_error(errno));
            done += static_cast<size_t>(wrote);
        }
        return {};
    }

    Result<void> finish(mode_t mode)
    {
        // The mode is set and the data flushed before the rename, so the program path never shows
        // partial content or the wrong permissions.
        if (::fchmod(m_fd.get(), mode) != 0 || ::fsync(m_fd.get()) != 0)
            return Error(os_error(errno));
        // Closing can also fail, and its nonzero result is reported as an OS error.
        if (int error = m_fd.close())
            return Error(os_error(error));
        return {};
    }

    Result<void> rename_over(const std::filesystem::path& target)
    {
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            return Error(os_error(errno));
        m_keep = true;
        return {};
    }

private:
    TemporaryBeside(int fd, std::string path)
        : m_fd(fd)
        , m_path(std::move(path))
    {
    }

    UniqueFd m_fd;
    std::string m_path;
    bool m_keep = false;
};

std::string_view without_v(std::string_view version)
{
    if (!version.empty() && (version.front() == 'v' || version.front() == 'V'))
        version.remove_prefix(1);
    return version;
}

// The release's version as its trusted comment names it: the one field
// "version:<semantic version>" among the fields (separated by tabs or
// blanks) that minisign writes, e.g.
// "timestamp:1738314307\tfile:tessarine\tversion:1.3.29".
Result<config::SemVer> signed_version(std::string_view comment)
{
    std::optional<std::string_view> found;
    size_t at = 0;
    while (at < comment.size()) {
        // Fields are split on single blanks or tabs. Consecutive separators give empty fields,
        // which match nothing.
        size_t end = comment.find_first_of(" \t", at);
        std::string_view field = comment.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (field.starts_with("version:")) {
            // A second version field counts the same as none, so the signed version is never
            // ambiguous.
            if (found)
                return Error(std::string(kNoSignedVersion));
            found = field.substr(8);
        }
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    if (!found)
        return Error(std::string(kNoSignedVersion));
    // A leading v is allowed here too: "version:v1.3.29" reads as 1.3.29.
    auto version = config::SemVer::parse(without_v(*found));
    if (!version)
        return Error(std::string(kNoSignedVersion));
    return version.release_value();
}

// A package installs only as the version the server offered, and only when
// that version is newer than the running one: a correctly signed older build
// (with faults fixed since) offered under a newer number is refused.
Result<void> check_release_version(
    const MinisignSignature& signature, std::string_view offered_text, const config::SemVer& running)
{
    config::SemVer signed_as = TRY(signed_version(signature.trusted_comment));
    auto offered = config::SemVer::parse(without_v(offered_text));
    // Versions are compared by their to_string text, so "v1.3.29" offered and "1.3.29" signed
    // match. An offered text that does not parse never matches.
    if (!offered || offered->to_string() != signed_as.to_string()) {
        return Error("The update is signed as version " + signed_as.to_string() + ", but the server offered it as "
            + std::string(offered_text) + "; it was not installed.");
    }
    if (!(signed_as > running)) {
        return Error("The update is signed as version " + signed_as.to_string()
            + ", which is not newer than this version (" + running.to_string() + "); it was not installed.");
    }
    return {};
}

void sync_folder(const std::filesystem::path& folder)
{
    if (UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); fd)
        ::fsync(fd.get());
}

} // namespace

UpdaterSettings UpdaterSettings::built_in()
{
    UpdaterSettings settings;
    settings.endpoint = config::update_endpoint_template();
    settings.public_key = std::string(config::update_public_key());
    auto version = config::SemVer::parse(config::kAppVersion);
    // If the built-in version text does not parse, current_version keeps its default value.
    if (version)
        settings.current_version = version.release_value();
    settings.arch = build_arch();
    return settings;
}

std::string manifest_address(const UpdaterSettings& settings)
{
    std::string address = settings.endpoint;
    // Every occurrence of each placeholder is replaced. For example,
    // ".../{{target}}/{{arch}}/{{current_version}}" becomes ".../linux/x86_64/1.3.28".
    address = text::replace_all(std::move(address), "{{target}}", settings.target);
    address = text::replace_all(std::move(address), "{{arch}}", settings.arch);
    address = text::replace_all(std::move(address), "{{current_version}}", settings.current_version.to_string());
    return address;
}

Result<std::optional<UpdateOffer>> check_for_update(const UpdaterSettings& settings, std::chrono::milliseconds limit)
{
    std::string address = manifest_address(settings);
    FetchLimits limits;
    limits.total = limit;
    // The connect limit never exceeds the total limit: a 5000 ms check must connect within 5000 ms
    // rather than 15000.
    limits.connect = std::min(limits.connect, limit);
    limits.max_bytes = 1024 * 1024; // a manifest is a few hundred bytes
    limits.allow_loopback_http = settings.allow_loopback_http;
    FetchAnswer answer = TRY(fetch(address, limits));
    // 204 means there is no update. Any status other than 200 or 204 is an error naming the
    // address.
    if (answer.status == 204)
        return std::optional<UpdateOffer>();
    if (answer.status != 200)
        return Error(status_error(address, answer.status));
    // The platform key is target and arch joined by a dash, for example "linux-x86_64".
    return read_manifest(answer.body, settings.current_version, settings.target + "-" + settings.arch);
}

Result<VerifiedPackage> download_update(const UpdateOffer& offer, const UpdaterSettings& settings)
{
    // Both are read before the download, so a broken key or signature costs
    // no transfer.
    MinisignPublicKey key = TRY(parse_public_key(settings.public_key));
    MinisignSignature signature = TRY(parse_signature(offer.signature));
    // Also before the download, so an offer that cannot pass costs no
    // transfer; it counts only after the signature, which covers the
    // trusted comment, has verified.
    TRY(check_release_version(signature, offer.version, settings.current_version));

    FetchLimits limits;
    // No total time limit is set, so a large package may take as long as it needs while it stays
    // above the stall rate.
    limits.max_bytes = kMaxPackageBytes;
    limits.allow_loopback_http = settings.allow_loopback_http;
    FetchAnswer answer = TRY(fetch(offer.url, limits));
    if (answer.status != 200)
        return Error(status_error(offer.url, answer.status));
    // The signature is checked against the bytes exactly as received, before anything is written
    // to disk.
    TRY(verify(key, signature, answer.body));
    TRY(check_release_version(signature, offer.version, settings.current_version));
    return VerifiedPackage(offer.version, std::move(answer.body));
}

Result<void> install_update(const VerifiedPackage& package, const std::filesystem::path& program_file)
{
    // Signed or not, a file that cannot run here must not replace the program.
    if (package.bytes().compare(0, 4,
            "\x7f"
            "ELF")
        != 0)
        return Error(std::string(kNotAProgram));

    struct stat current { };
    // The running file's mode is read first, so a path that is missing or not a regular file fails
    // before any temporary file exists.
    if (::stat(program_file.c_str(), &current) != 0)
        return Error(os_error(errno));
    if (!S_ISREG(current.st_mode))
        return Error(program_file.string() + " is not a program file.");

    TemporaryBeside temporary = TRY(TemporaryBeside::create(program_file));
    TRY(temporary.write_all(package.bytes()));
    // Only the permission bits are copied: a mode of 0100755 gives 0755.
    TRY(temporary.finish(current.st_mode & 0777));
    TRY(temporary.rename_over(program_file));
    // Syncing the folder makes the rename itself durable. A failure to open or sync the folder
    // does not change the result.
    sync_folder(program_file.parent_path());
    return {};
}

Result<void> install_update(const VerifiedPackage& package)
{
    // Finds the running executable's path, then installs over that path.
    std::filesystem::path program = TRY(platform::running_program_file());
    return install_update(package, program);
}

} // namespace tn::updater
