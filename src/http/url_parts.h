#pragma once

// Reading the parts of an address that libcurl's URL parser holds: every
// reader of addresses uses the same parser, so a check sees the scheme and
// host that a request or a web view will use.

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

namespace tn::http {

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

inline UrlHandle new_url_handle()
{
    return UrlHandle(curl_url(), curl_url_cleanup);
}

// One part as text (libcurl's copy freed here); nothing when the address
// lacks it.
inline std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text)
        return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

} // namespace tn::http
