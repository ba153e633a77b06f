/*
 * Turns a request path into an embedded file and its response. serve_frontend_asset normalizes the
 * path into a table key, finds it in the sorted EmbeddedFrontend table, decompresses it to its
 * recorded size, picks a MIME type from the extension and, for HTML pages, adds a
 * Content-Security-Policy header that merges the front end's script hashes and that page's inline
 * hashes into the given policy. The AppContext overload only supplies the context's front end and
 * configured policy.
 */
#include "config/asset_server.h"

#include "config/asset_codec.h"
#include "config/content_policy.h"
#include "records/text/percent.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tn::config {

namespace {

struct MimeEntry {
    std::string_view extension;
    std::string_view mime;
};

// Extensions are stored lowercase and searched linearly; the array's declared size must equal the
// number of entries.
constexpr std::array<MimeEntry, 22> kMimeTypes = { {
    { "html", "text/html" },
    { "htm", "text/html" },
    { "js", "text/javascript" },
    { "mjs", "text/javascript" },
    { "css", "text/css" },
    { "json", "application/json" },
    { "map", "application/json" },
    { "png", "image/png" },
    { "jpg", "image/jpeg" },
    { "jpeg", "image/jpeg" },
    { "gif", "image/gif" },
    { "webp", "image/webp" },
    { "svg", "image/svg+xml" },
    { "ico", "image/x-icon" },
    { "woff", "font/woff" },
    { "woff2", "font/woff2" },
    { "ttf", "font/ttf" },
    { "otf", "font/otf" },
    { "wasm", "application/wasm" },
    { "txt", "text/plain" },
    { "pdf", "application/pdf" },
    { "xml", "application/xml" },
} };

std::string_view strip_query_and_fragment(std::string_view path)
{
    // With neither character present, find_first_of gives npos and substr keeps the whole path;
    // "/a.js?v=2#x" becomes "/a.js".
    return path.substr(0, path.find_first_of("?#"));
}

bool ends_with_html(std::string_view path)
{
    // Goes through the same table, so ".htm" and ".HTML" pages also get the policy header.
    return mime_type_for_path(path) == "text/html";
}

} // namespace

std::string_view mime_type_for_path(std::string_view path)
{
    // Only the last segment is searched for a dot, so "/v1.2/readme" has no extension rather than
    // "2/readme".
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return "application/octet-stream";
    // Only ASCII letters are lowercased, so "LOGO.PNG" matches "png"; a name ending in "." gives
    // an empty extension that matches nothing.
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    for (const MimeEntry& entry : kMimeTypes) {
        if (entry.extension == extension)
            return entry.mime;
    }
    return "application/octet-stream";
}

std::optional<std::string> normalize_asset_path(std::string_view request_path)
{
    // Query and fragment are cut before decoding, so an escaped "%3F" stays part of the file name;
    // a decoded "%00" is refused by the NUL check.
    std::optional<std::string> decoded = text::percent_decode(strip_query_and_fragment(request_path));
    if (!decoded || decoded->find('\0') != std::string::npos)
        return std::nullopt;

    std::string key;
    std::string_view rest = *decoded;
    // Each kept segment gets a leading "/", and empty and "." segments are skipped, so
    // "//assets/./main.js" becomes "/assets/main.js".
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty() || segment == ".")
            continue;
        // The table is a plain map, so ".." could not reach outside it; a
        // request that tries is still refused rather than resolved.
        if (segment == "..")
            return std::nullopt;
        key += '/';
        key += segment;
    }
    // "/" and "" leave no segments, so both name the index page.
    if (key.empty())
        return std::string("/index.html");
    return key;
}

Result<ServedAsset> serve_frontend_asset(
    const EmbeddedFrontend& frontend, std::string_view policy, std::string_view request_path)
{
    // Kept for the error text because a refused path has no key to show.
    std::string shown(strip_query_and_fragment(request_path));
    std::optional<std::string> key = normalize_asset_path(request_path);
    const EmbeddedAsset* asset = key ? frontend.find(*key) : nullptr;
    if (!asset)
        return Error("Not found: " + shown);

    Result<std::string> body = brotli_decompress(asset->brotli, asset->size);
    if (body.is_error())
        return Error("Embedded file " + *key + " is damaged: " + body.error().text());

    ServedAsset served;
    served.body = body.release_value();
    served.mime_type = std::string(mime_type_for_path(*key));
    // Only HTML responses carry a policy header; every other file is served with none.
    if (ends_with_html(*key)) {
        served.headers.emplace_back("Content-Security-Policy",
            policy_with_script_hashes(policy, frontend.script_hashes, frontend.inline_hashes_of(*key)));
    }
    return served;
}

Result<ServedAsset> serve_frontend_asset(const AppContext& context, std::string_view request_path)
{
    return serve_frontend_asset(context.frontend, context.config.security.content_security_policy, request_path);
}

} // namespace tn::config
