#pragma once

// Addresses as the Moodle pane judges them: parsed by libcurl's URL parser,
// scheme and host lower-cased, and the rules that tell a Moodle page, its
// login page, a sign-in page and the university's sites apart.

#include "records/result.h"
#include "src/moodle/site_config.h"

#include <optional>
#include <string>
#include <string_view>

namespace tn::moodle {

struct Address {
    std::string scheme; // lower-case
    std::string host; // lower-case; empty for "about:blank", "mailto:x"
    std::string path; // as written
    std::string query; // without "?", still encoded
    std::string normal; // the whole address in its normal form
};

// The parser's text for text that is no address. "scheme:rest" without "//"
// (about:, mailto:, data:) gives the scheme alone.
Result<Address> parse_address(std::string_view text);

bool host_is_or_under(std::string_view host, std::string_view domain);

bool is_moodle_host(const Address& address, const MoodleSiteConfig& site = moodle_site());
bool is_moodle_page(const Address& address, const MoodleSiteConfig& site = moodle_site());
bool is_moodle_login_page(const Address& address, const MoodleSiteConfig& site = moodle_site());
bool is_sign_in_page(const Address& address, const MoodleSiteConfig& site = moodle_site());
bool is_framework_address(const Address& address);
bool is_site_address(const Address& address, const MoodleSiteConfig& site = moodle_site());
// A site address over https: the only pages the pane shows. A plain-http page
// could be anyone's on the way, and would speak as the site.
bool is_pane_address(const Address& address, const MoodleSiteConfig& site = moodle_site());
// https on exactly `host`: where a secret may be handed to a page.
bool is_https_on(const Address& address, std::string_view host);
std::string site_link_or_empty(const std::optional<std::string>& link);

} // namespace tn::moodle
