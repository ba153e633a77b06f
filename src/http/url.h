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

} // namespace tn::http
