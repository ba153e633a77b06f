#pragma once

// Answers requests for the embedded front end: the file's bytes, its MIME type
// and, for HTML pages, the content security policy with the script hashes.

#include "config/app_context.h"
#include "config/embedded_frontend.h"
#include "records/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tn::config {

struct ServedAsset {
    std::string body;
    std::string mime_type; // without parameters; every text asset is UTF-8
    std::vector<std::pair<std::string, std::string>> headers;
};

// `request_path` is the path of the request ("/", "/assets/main.js?v=2");
// query and fragment are ignored, "%XX" escapes decoded, "." segments and
// repeated slashes dropped. A path with a ".." segment, a NUL byte or a bad
// escape is refused, and so is every path not in the table, with
// "Not found: " + the path as asked (without query and fragment).
Result<ServedAsset> serve_frontend_asset(
    const EmbeddedFrontend& frontend, std::string_view policy, std::string_view request_path);
Result<ServedAsset> serve_frontend_asset(const AppContext& context, std::string_view request_path);

// The MIME type for a path's extension; "application/octet-stream" when unknown.
std::string_view mime_type_for_path(std::string_view path);

// The table key a request path names, or nothing when the path is refused.
std::optional<std::string> normalize_asset_path(std::string_view request_path);

} // namespace tn::config
