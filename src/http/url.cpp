#include "src/http/url.h"

#include "records/text/ascii.h"

#include <curl/curl.h>
#include <memory>

namespace tn::http {

namespace {

using Url = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

Url new_url()
{
    return Url(curl_url(), curl_url_cleanup);
}

std::optional<std::string> url_part(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

} // namespace

std::optional<ParsedUrl> parse_url(std::string_view link, const char* base)
{
    Url url = new_url();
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
