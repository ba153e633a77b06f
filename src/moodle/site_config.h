#pragma once

// The hosts and fixed addresses of the university's Moodle site, its sign-in
// and its campus portal. Chosen when the program is built: config/moodle_site.json,
// or the file the CMake cache variable TN_MOODLE_SITE names; a file that
// breaks the rules below stops the build with "moodle site configuration: <reason>".

#include "records/result.h"

#include <string>
#include <string_view>

namespace tn::moodle {

struct MoodleSiteConfig {
    std::string moodle_domain; // under university_domain
    std::string default_start_address; // https, a host under moodle_domain, "/my/courses.php"
    std::string university_domain;
    std::string sign_in_host; // under university_domain
    std::string federation_domain;
    std::string message_host; // under ".local"
    std::string campus_portal_host; // under university_domain or federation_domain
    std::string totp_setup_address; // https on campus_portal_host, ".../co_loc_wbpi.list"
    std::string federated_login_address; // https on the start address's host, "/Shibboleth.sso/Login"
};

// Reads and checks a site file; the error is the reason.
Result<MoodleSiteConfig> read_site_config(std::string_view json_text);

// The site compiled into this build.
const MoodleSiteConfig& moodle_site();
// The compiled-in site file's text (generated at build time).
std::string_view compiled_site_json();

} // namespace tn::moodle
