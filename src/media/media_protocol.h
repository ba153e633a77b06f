#pragma once

// The "tnmedia" scheme without the webview: what a request asks for, and
// the complete answer (status, headers in order, body) the media store gives.
// Byte ranges (one per request) let players and the PDF renderer fetch parts
// of large media; every answer is readable from any page that has the
// scheme at all, which only the main webview does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tn::media {

struct MediaRequest {
    // The URI's path as written (no percent-decoding), without the query.
    std::string path;
    // The "range" header's value; absent when there was none or it held a
    // byte that is neither printable ASCII nor a tab.
    std::optional<std::string> range;
    bool preflight = false; // the method is OPTIONS
};

struct MediaAnswer {
    uint16_t status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// What the scheme handler hands on, from the request's URI, method and raw
// "range" header value (null when the request has none).
MediaRequest media_request_from(std::string_view uri, std::string_view method, const char* range_header);

// Never fails: every outcome is an answer (204, 200, 206, 404 or 416).
MediaAnswer media_protocol(std::string_view path, const std::optional<std::string>& range, bool preflight);

// The blocking job of one scheme request: the protocol's answer, or nothing
// when the answer cannot be carried as an HTTP response (a status outside
// 100-999, an invalid header name or value); the host then finishes the
// request with an error.
std::optional<MediaAnswer> media_request_task(const MediaRequest& request);

} // namespace tn::media
