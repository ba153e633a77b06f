#pragma once

// Reading addresses the way the HTTP client will use them, so that a caller
// checks exactly the scheme and host that the request goes to.

#include <optional>
#include <string>
#include <string_view>

namespace tn::http {

struct ParsedUrl {
    std::string scheme; // lower-case
    std::string host; // lower-case, as the client connects to it
    std::string normal; // the whole address in its normal form
};

// An absolute URL of any scheme, or `link` resolved against `base` (a
// redirect's Location); nothing for text that is no URL or has no host.
std::optional<ParsedUrl> parse_url(std::string_view link, const char* base = nullptr);

// The parts of an absolute address as the parser reads them (scheme and host
// lower-case), or the parser's text for one it refuses.
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string path; // "/" when empty
    std::string query; // without "?"
};
struct UrlRead {
    std::optional<UrlParts> parts;
    std::string error; // set when parts is empty
};
UrlRead read_url(std::string_view address);

// The address with its query replaced by `query` (already encoded), in the
// parser's normal form; nothing when the address does not read.
std::optional<std::string> replace_url_query(std::string_view address, const std::string& query);

} // namespace tn::http
