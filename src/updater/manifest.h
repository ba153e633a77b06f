#pragma once

// The release manifest the update server answers for this program:
//
//   {"version": "1.3.29", "notes": "...", "pub_date": "2025-01-31T12:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
//
// or, from a server that already picked the platform, "url" and
// "signature" at the top level. "signature" is the minisign signature file
// of the package (its text or the Base64 of its text). A leading "v" on the
// version is allowed.

#include "config/semver.h"
#include "records/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace tn::updater {

struct UpdateOffer {
    std::string version;
    std::optional<std::string> notes; // the release notes
    std::optional<std::string> date; // as the manifest gives it
    std::string url;
    std::string signature;
};

// The offer when the manifest names a version above `current`, nothing when
// not. `platform` is "<os>-<arch>", e.g. "linux-x86_64".
Result<std::optional<UpdateOffer>> read_manifest(
    std::string_view text, const config::SemVer& current, std::string_view platform);

} // namespace tn::updater
