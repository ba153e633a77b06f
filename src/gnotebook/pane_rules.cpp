/*
 * Decides which addresses the notebook pane may load, judging only by scheme and host. Other
 * http(s) addresses the user clicks go to the system opener. gnb_pane_may_show is the shared test
 * for the navigation filter and the new-window handler. gnb_pane_on_site applies the narrower
 * on_notebook_site test to the page the pane has committed to.
 */
#include "src/gnotebook/pane_rules.h"

#include "config/chat_sites.h"
#include "records/text/ascii.h"
#include "src/gnotebook/address.h"
#include "src/http/url.h"
#include "src/platform/opener.h"

namespace tn::gnotebook {

namespace {

// An address read_url can't split, or any scheme but https, gives nothing, so plain http on an
// allowed host is refused.
std::optional<http::UrlParts> https_parts(std::string_view address)
{
    auto parts = http::read_url(address).parts;
    if (!parts || parts->scheme != "https")
        return std::nullopt;
    return parts;
}

// Only http and https reach the opener and any other scheme is dropped; the opener's answer is
// ignored.
void open_outside(const std::string& address)
{
    auto parts = http::read_url(address).parts;
    if (parts && (parts->scheme == "https" || parts->scheme == "http"))
        (void)platform::opener()->open_address(address);
}

} // namespace

bool gnb_pane_may_show(std::string_view address)
{
    // Only the first six characters are lowered, which is enough for both prefixes, so
    // "ABOUT:blank" passes too.
    std::string lower = text::ascii_lower(address.substr(0, 6));
    if (lower.starts_with("about:") || lower.starts_with("blob:"))
        return true;
    auto parts = https_parts(address);
    if (!parts)
        return false;
    const config::ChatSites& sites = config::chat_sites();
    return parts->host == sites.notebook_host || parts->host == sites.google_sign_in_host
        || parts->host == sites.google_account_host;
}

bool on_notebook_site(std::string_view address)
{
    auto parts = https_parts(address);
    return parts && parts->host == config::chat_sites().notebook_host;
}

bool gnb_navigation_filter(const platform::NavigationRequest& request)
{
    if (gnb_pane_may_show(request.address))
        return true;
    // Only what the user clicked goes to the browser; frames and scripts go nowhere.
    if (request.user_gesture)
        open_outside(request.address);
    return false;
}

bool gnb_new_window(const std::string& address)
{
    auto views = platform::child_webviews();
    // A non-https address, or https on a host the pane may not show, goes outside. An allowed one
    // replaces the pane's page only when the pane exists; otherwise nothing happens.
    if (!https_parts(address) || !gnb_pane_may_show(address))
        open_outside(address);
    else if (views && views->exists(kPaneLabel))
        (void)views->load(kPaneLabel, address);
    return false;
}

std::string off_site_text()
{
    return "The Gemini Notebook pane is not showing " + config::chat_sites().notebook_host
        + ". Open your notebook there first.";
}

Result<void> gnb_pane_on_site()
{
    auto views = platform::child_webviews();
    // Without child webviews or a committed page the off-site text is given, so a closed pane
    // reads as off site.
    auto committed = views ? views->committed_address(kPaneLabel) : std::nullopt;
    if (!committed || !on_notebook_site(*committed))
        return Error(off_site_text());
    return {};
}

} // namespace tn::gnotebook
