#include "src/http/url.h"

#include "records/text/ascii.h"
#include "src/http/url_parts.h"

#include <curl/curl.h>
#include <memory>

namespace tn::http {

std::optional<ParsedUrl> parse_url(std::string_view link, const char* base)
{
    UrlHandle url = new_url_handle();
    if (!url)
        return std::nullopt;
    if (base && curl_url_set(url.get(), CURLUPART_URL, base, CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    std::string text(link);
    if (text.find('\0') != std::string::npos
        || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    ParsedUrl parsed;
    parsed.scheme = text::ascii_lower(url_part(url.get(), CURLUPART_SCHEME).value_or(""));
    parsed.host = text::ascii_lower(url_part(url.get(), CURLUPART_HOST).value_or(""));
    if (parsed.scheme.empty() || parsed.host.empty())
        return std::nullopt;
    curl_url_set(url.get(), CURLUPART_SCHEME, parsed.scheme.c_str(), CURLU_NON_SUPPORT_SCHEME);
    curl_url_set(url.get(), CURLUPART_HOST, parsed.host.c_str(), 0);
    auto normal = url_part(url.get(), CURLUPART_URL);
    if (!normal)
        return std::nullopt;
    parsed.normal = *normal;
    return parsed;
}

} // namespace tn::http
