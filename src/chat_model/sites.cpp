/*
 * Maps host text to a pane key, then derives labels, profile names and start addresses from the
 * configured chat sites. parse_address splits a URL with libcurl's URL API, and
 * chat_site_host_matches checks the scheme and host of the result against the key's site.
 */
#include "src/chat_model/sites.h"

#include "config/chat_sites.h"
#include "records/text/ascii.h"
#include "src/gnotebook/account.h"
#include "src/http/url_parts.h"
#include "src/state/app_paths.h"

#include <curl/curl.h>
#include <memory>

namespace tn::chat_model {

namespace {

using http::url_part;

} // namespace

// The match is exact and case-sensitive, so "Gemini" or "" becomes "claude".
std::string pane_key(std::string_view host)
{
    for (std::string_view key : { "chatgpt", "gemini", "calendar", "notebook" }) {
        if (host == key)
            return std::string(key);
    }
    return "claude";
}

std::string assistant_label(std::string_view host)
{
    return "ask-" + pane_key(host);
}

std::string quick_webview_label(std::string_view host)
{
    // The raw host is compared, not the pane key, so "calendar" and "notebook" also get
    // "quick-claude".
    if (host == "chatgpt" || host == "gemini")
        return "quick-" + std::string(host);
    return "quick-claude";
}

std::string profile_name(std::string_view host)
{
    std::string key = pane_key(host);
    return key == "notebook" ? "gemini" : key;
}

Result<std::string> start_address(std::string_view host)
{
    const config::ChatSites& sites = config::chat_sites();
    std::string key = pane_key(host);
    if (key == "chatgpt")
        return "https://" + sites.chatgpt_host + "/";
    if (key == "gemini")
        return "https://" + sites.gemini_host + "/app";
    if (key == "calendar")
        return "https://" + sites.calendar_host + "/calendar/r";
    if (key == "notebook")
        return gnotebook::gnb_start_address();
    return "https://" + sites.claude_host + "/new";
}

// As with the label, the raw host is compared, so any other text starts at Claude's "/new".
std::string quick_start_address(std::string_view host)
{
    const config::ChatSites& sites = config::chat_sites();
    if (host == "gemini")
        return "https://" + sites.gemini_host + "/app";
    if (host == "chatgpt")
        return "https://" + sites.chatgpt_host + "/";
    return "https://" + sites.claude_host + "/new";
}

Result<Address> parse_address(std::string_view text)
{
    http::UrlHandle url = http::new_url_handle();
    if (!url)
        return Error("out of memory");
    std::string owned(text);
    if (owned.find('\0') != std::string::npos)
        return Error(curl_url_strerror(CURLUE_MALFORMED_INPUT));
    // CURLU_NON_SUPPORT_SCHEME lets schemes that curl does not handle parse as well. Those are
    // then turned away by the https check in chat_site_host_matches.
    CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (code != CURLUE_OK)
        return Error(curl_url_strerror(code));
    Address address;
    // Scheme and host are lowercased so that they compare equal to the configured hosts. A missing
    // part becomes "", and a missing path becomes "/".
    address.scheme = text::ascii_lower(url_part(url.get(), CURLUPART_SCHEME).value_or(""));
    address.host = text::ascii_lower(url_part(url.get(), CURLUPART_HOST).value_or(""));
    address.path = url_part(url.get(), CURLUPART_PATH).value_or("/");
    return address;
}

bool chat_site_host_matches(const Address& address, std::string_view host)
{
    if (address.scheme != "https")
        return false;
    const config::ChatSites& sites = config::chat_sites();
    std::string key = pane_key(host);
    // ChatGPT accepts its old host too. Calendar and notebook keys reach the final line and are
    // compared with Claude's host.
    if (key == "chatgpt")
        return address.host == sites.chatgpt_host || address.host == sites.chatgpt_old_host;
    if (key == "gemini")
        return address.host == sites.gemini_host;
    return address.host == sites.claude_host;
}

Result<std::filesystem::path> profile_folder(const std::filesystem::path& app_root, std::string_view profile)
{
    return state::browser_profile_folder(app_root, profile);
}

} // namespace tn::chat_model
