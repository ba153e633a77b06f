#pragma once

// The content security policy of the front end's pages.

#include <span>
#include <string>
#include <string_view>

namespace tn::config {

// The https origins whose GIF media the GIF picker shows: the GIF search
// service's media host first, then one host each of two other GIF services,
// then seven media hosts of a fourth.
std::span<const std::string_view> gif_media_origins();

// Seven directives joined by "; ": default-src, script-src, connect-src,
// img-src, media-src, style-src, font-src.
std::string content_security_policy();

// The policy as served with one HTML page: the script hash sources, then the
// page's inline-script hashes, appended to script-src (a source already
// present is not repeated). Every other directive is unchanged. A policy
// without script-src is returned unchanged: hashes alone there would not
// widen what default-src allows.
std::string policy_with_script_hashes(std::string_view policy, std::span<const std::string_view> script_hashes,
    std::span<const std::string_view> inline_hashes);

} // namespace tn::config
