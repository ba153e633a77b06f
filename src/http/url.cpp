/*
 * Reads addresses with libcurl's URL parser and offers three operations on them. It splits an
 * address into a lower-cased scheme and host, a path and a query; it replaces an address's query;
 * and it resolves a link against an optional base into a normal form. Each function works on its
 * own handle from new_url_handle. Each one refuses text with an embedded NUL, because the parser
 * reads a C string.
 */
#include "src/http/url.h"

#include "records/text/ascii.h"
#include "src/http/url_parts.h"

#include <curl/curl.h>
#include <memory>

namespace tn::http {

namespace {

// Reads an absolute address; nothing on success, else the parser's code.
std::optional<CURLUcode> set_address(CURLU* url, std::string_view address)
{
    std::string text(address);
    // An embedded NUL would end the C string early, so the parser would read only part of the
    // address.
    if (text.find('\0') != std::string::npos)
        return CURLUE_MALFORMED_INPUT;
    // CURLU_NON_SUPPORT_SCHEME lets the parser accept schemes that libcurl itself cannot fetch.
    CURLUcode code = curl_url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (code != CURLUE_OK)
        return code;
    return std::nullopt;
}

} // namespace

UrlRead read_url(std::string_view address)
{
    UrlHandle url = new_url_handle();
    if (!url)
        return UrlRead { std::nullopt, "out of memory" };
    if (auto failed = set_address(url.get(), address))
        return UrlRead { std::nullopt, curl_url_strerror(*failed) };
    UrlParts parts;
    parts.scheme = text::ascii_lower(url_part(url.get(), CURLUPART_SCHEME).value_or(""));
    parts.host = text::ascii_lower(url_part(url.get(), CURLUPART_HOST).value_or(""));
    parts.path = url_part(url.get(), CURLUPART_PATH).value_or("/");
    parts.query = url_part(url.get(), CURLUPART_QUERY).value_or("");
    return UrlRead { std::move(parts), "" };
}

std::optional<std::string> replace_url_query(std::string_view address, const std::string& query)
{
    UrlHandle url = new_url_handle();
    if (!url || set_address(url.get(), address))
        return std::nullopt;
    // Flag 0: the query is stored as given, without being encoded again.
    if (curl_url_set(url.get(), CURLUPART_QUERY, query.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    return url_part(url.get(), CURLUPART_URL);
}

std::optional<ParsedUrl> parse_url(std::string_view link, const char* base)
{
    UrlHandle url = new_url_handle();
    if (!url)
        return std::nullopt;
    // The base is set first so that a relative link resolves against it; an absolute link simply
    // replaces it.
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
    // Writing the lower-cased scheme and host back makes the normal form carry them too.
    curl_url_set(url.get(), CURLUPART_SCHEME, parsed.scheme.c_str(), CURLU_NON_SUPPORT_SCHEME);
    curl_url_set(url.get(), CURLUPART_HOST, parsed.host.c_str(), 0);
    auto normal = url_part(url.get(), CURLUPART_URL);
    if (!normal)
        return std::nullopt;
    parsed.normal = *normal;
    return parsed;
}

} // namespace tn::http
