#pragma once

// The origins under which the program's own content is served. The desktop
// host registers these schemes; the policy and the front end name them.

#include <string_view>

namespace tn::config {

// The front end's pages and files.
inline constexpr std::string_view kAppScheme = "tessarine";
inline constexpr std::string_view kAppOrigin = "tessarine://app";

// Media by key out of notes and the media cache.
inline constexpr std::string_view kMediaScheme = "tnmedia";
inline constexpr std::string_view kMediaOrigin = "tnmedia://localhost";

// The asset-file protocol; it stays switched off, but the policy still names it.
inline constexpr std::string_view kAssetScheme = "asset";
inline constexpr std::string_view kAssetOrigin = "asset://localhost";

} // namespace tn::config
