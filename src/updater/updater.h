#pragma once

// The self-updater: asks the update server whether a newer release exists,
// downloads its package, checks the package's minisign signature against the
// program's public key, and only then installs it.
//
// Installing on Linux means replacing the program file: the package is the
// new executable; it is written beside the running one, given the same
// permissions, flushed to disk and renamed over it in one step. Until that
// rename the old file is untouched, and a failure on the way leaves it as it
// was. The running process keeps its (now unlinked) old file; the new
// version starts with the next launch. A program file the user cannot write
// (a system package under /usr) is not replaced; that install fails with the
// system's text, and the package manager updates such copies.

#include "config/semver.h"
#include "records/result.h"
#include "src/updater/manifest.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace tn::updater {

struct UpdaterSettings {
    // The manifest address, with {{target}}, {{arch}} and {{current_version}}.
    std::string endpoint;
    // The minisign public key, as the configuration carries it.
    std::string public_key;
    config::SemVer current_version;
    std::string target = "linux";
    std::string arch;
    // Lets tests serve the manifest and package over plain http from
    // 127.0.0.1 (and from nowhere else); the program never sets it, so every
    // address and redirect it follows is https.
    bool allow_loopback_http = false;

    // The program's own endpoint, key and version.
    static UpdaterSettings built_in();
};

// The time limit of the background check on close.
inline constexpr std::chrono::milliseconds kCheckTimeLimit { 30000 };
// The largest package we download.
inline constexpr size_t kMaxPackageBytes = 512u * 1024 * 1024;

// The endpoint with its placeholders filled.
std::string manifest_address(const UpdaterSettings& settings);

// The offer of a newer release, or nothing. The server answers 204 (or a
// manifest of a version that is not newer) when there is none.
Result<std::optional<UpdateOffer>> check_for_update(
    const UpdaterSettings& settings, std::chrono::milliseconds time_limit = kCheckTimeLimit);

// A package whose signature has been checked. Only `download_update` makes
// one, so nothing unchecked can reach `install_update`.
class VerifiedPackage {
public:
    const std::string& version() const { return m_version; }
    const std::string& bytes() const { return m_bytes; }

private:
    friend Result<VerifiedPackage> download_update(const UpdateOffer&, const UpdaterSettings&);
    VerifiedPackage(std::string version, std::string bytes)
        : m_version(std::move(version))
        , m_bytes(std::move(bytes))
    {
    }

    std::string m_version;
    std::string m_bytes;
};

// Downloads the offer's package and checks its signature with the settings'
// key. The signature's trusted comment must name the offered version
// ("version:1.3.29"), and that version must be newer than the running one;
// a package that does not verify or fails either check is refused and
// dropped, so updates only ever move forward.
Result<VerifiedPackage> download_update(const UpdateOffer& offer, const UpdaterSettings& settings);

// Replaces `program_file` with the package (see the top of this file).
Result<void> install_update(const VerifiedPackage& package, const std::filesystem::path& program_file);

// Replaces the running program's file.
Result<void> install_update(const VerifiedPackage& package);

} // namespace tn::updater
