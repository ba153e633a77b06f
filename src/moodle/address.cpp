/*
 * Parses address text into an Address and sorts parsed addresses against a MoodleSiteConfig.
 * parse_address uses libcurl's URL parser. When that fails, it tries opaque_address, which accepts
 * only "scheme:rest" text with no "//" after the colon. Most checks rest on host_is_or_under, a
 * domain match on a dot boundary; the page checks also look for lower-cased substrings in the
 * path. No check keeps state: each works only on the lower-cased scheme and host that
 * parse_address stored.
 */
#include "src/moodle/address.h"

#include "config/origins.h"
#include "records/text/ascii.h"
#include "src/http/url_parts.h"

#include <curl/curl.h>
#include <memory>

namespace tn::moodle {

namespace {

using http::url_part;

// Substring test, not a path-segment test, on the lower-cased path: "/course/Login.php" matches
// "/login".
bool path_has(const Address& address, std::initializer_list<std::string_view> parts)
{
    std::string path = text::ascii_lower(address.path);
    for (std::string_view part : parts)
        if (path.find(part) != std::string::npos)
            return true;
    return false;
}

// "about:blank", "mailto:a@b": a scheme and no authority.
std::optional<Address> opaque_address(std::string_view text)
{
    size_t colon = text.find(':');
    // A leading colon or no colon means no scheme. "//" after the colon means the text has an
    // authority that libcurl already refused, so there is no fallback.
    if (colon == 0 || colon == std::string_view::npos || text.substr(colon + 1).starts_with("//"))
        return std::nullopt;
    // Scheme grammar: a letter first, then letters, digits, '+', '-' or '.'; "1x:y" and "a b:c"
    // are refused.
    for (size_t i = 0; i < colon; ++i) {
        char c = text[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return std::nullopt;
    }
    // Spaces and control bytes anywhere refuse the text. This includes a NUL that made
    // parse_address skip libcurl.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return std::nullopt;
    Address address;
    // "MAILTO:a@b" gives scheme "mailto", path "a@b", normal "mailto:a@b" and an empty host.
    address.scheme = text::ascii_lower(text.substr(0, colon));
    address.path = std::string(text.substr(colon + 1));
    address.normal = address.scheme + ":" + address.path;
    return address;
}

} // namespace

Result<Address> parse_address(std::string_view text)
{
    http::UrlHandle url = http::new_url_handle();
    if (!url)
        return Error("out of memory");
    std::string owned(text);
    // c_str() would end the text at an embedded NUL, so libcurl would judge a shorter address;
    // such text is treated as malformed instead.
    CURLUcode code = owned.find('\0') != std::string::npos
        ? CURLUE_MALFORMED_INPUT
        : curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE);
    if (code != CURLUE_OK) {
        if (auto opaque = opaque_address(text))
            return *opaque;
        return Error(curl_url_strerror(code));
    }
    Address address;
    address.scheme = text::ascii_lower(url_part(url.get(), CURLUPART_SCHEME).value_or(""));
    address.host = text::ascii_lower(url_part(url.get(), CURLUPART_HOST).value_or(""));
    // Parts libcurl does not report take defaults: empty scheme and host, path "/", empty query,
    // and the text itself as the normal form.
    address.path = url_part(url.get(), CURLUPART_PATH).value_or("/");
    address.query = url_part(url.get(), CURLUPART_QUERY).value_or("");
    address.normal = url_part(url.get(), CURLUPART_URL).value_or(owned);
    return address;
}

bool host_is_or_under(std::string_view host, std::string_view domain)
{
    // An empty domain matches nothing, so an empty config field grants no host.
    if (domain.empty())
        return false;
    // "a.uni.edu" under "uni.edu": 9 > 8, the suffix matches, and index 1 holds '.', so true.
    // "xuni.edu" fails at index 0. The comparison is case-sensitive.
    return host == domain
        || (host.size() > domain.size() + 1 && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.');
}

bool is_moodle_host(const Address& address, const MoodleSiteConfig& site)
{
    return host_is_or_under(address.host, site.moodle_domain);
}

bool is_moodle_page(const Address& address, const MoodleSiteConfig& site)
{
    return is_moodle_host(address, site) && !path_has(address, { "/login", "/auth/", "shibboleth", "/saml" });
}

bool is_moodle_login_page(const Address& address, const MoodleSiteConfig& site)
{
    // Not a Moodle page means the path holds one of four markers; excluding three leaves a Moodle
    // host whose path contains "/login".
    return is_moodle_host(address, site) && !is_moodle_page(address, site)
        && !path_has(address, { "/auth/", "shibboleth", "/saml" });
}

bool is_sign_in_page(const Address& address, const MoodleSiteConfig& site)
{
    // Any host containing "moodle" is never a sign-in page, even one under the sign-in host.
    if (address.host.find("moodle") != std::string::npos)
        return false;
    if (host_is_or_under(address.host, site.sign_in_host) || host_is_or_under(address.host, site.federation_domain))
        return true;
    return host_is_or_under(address.host, site.university_domain)
        && path_has(address, { "/idp", "/login", "/saml", "/shibboleth" });
}

bool is_framework_address(const Address& address)
{
    // The program's own page and its media: the pane's page bridge has no host of its own.
    return address.scheme == config::kAppScheme || address.scheme == config::kMediaScheme;
}

bool is_site_address(const Address& address, const MoodleSiteConfig& site)
{
    if (address.scheme != "http" && address.scheme != "https")
        return false;
    std::string_view host = address.host;
    while (!host.empty() && host.back() == '.')
        host.remove_suffix(1);
    return host_is_or_under(host, site.university_domain) || host_is_or_under(host, site.federation_domain);
}

bool is_pane_address(const Address& address, const MoodleSiteConfig& site)
{
    return address.scheme == "https" && is_site_address(address, site);
}

bool is_https_on(const Address& address, std::string_view host)
{
    // Exact host only: subdomains and a trailing dot do not count.
    return address.scheme == "https" && address.host == host;
}

} // namespace tn::moodle
