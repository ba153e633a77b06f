/*
 * Parses a site JSON object and checks it in stages. Each of the nine fields must be a non-empty
 * string. Each field whose name does not end in "_address" must be a plain lower-case host. The
 * hosts must nest as the header's comments say, and the three addresses must be https with fixed
 * hosts and paths. The first broken rule stops the check and becomes the error text.
 */
#include "src/moodle/site_config.h"

#include "records/json/reader.h"
#include "src/moodle/address.h"

namespace tn::moodle {

namespace {

bool plain_host(std::string_view host)
{
    // Only lower-case ASCII letters, digits, dots and hyphens pass, and a host may not be empty,
    // start or end with a dot, or start with a hyphen, so "Uni.de" fails on its capital.
    if (host.empty() || host.front() == '.' || host.back() == '.' || host.front() == '-')
        return false;
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    return true;
}

Result<Address> https_address(const MoodleSiteConfig&, std::string_view name, const std::string& text)
{
    auto address = parse_address(text);
    // A parse failure, a scheme other than https and an empty host all give the same error, which
    // names the field.
    if (!address || address.value().scheme != "https" || address.value().host.empty())
        return Error(std::string(name) + " must be an https address");
    return address.release_value();
}

} // namespace

Result<MoodleSiteConfig> read_site_config(std::string_view json_text)
{
    auto parsed = json::parse(json_text);
    if (!parsed)
        return Error("not JSON: " + parsed.error().text());
    if (!parsed.value().is_object())
        return Error("the file must hold one JSON object");
    MoodleSiteConfig site;
    struct Field {
        const char* name;
        std::string* value;
    };
    // Each JSON key is paired with the member it fills, and both loops below walk this table in
    // order, so a new field needs only a row here.
    const Field fields[]
        = { { "moodle_domain", &site.moodle_domain }, { "default_start_address", &site.default_start_address },
              { "university_domain", &site.university_domain }, { "sign_in_host", &site.sign_in_host },
              { "federation_domain", &site.federation_domain }, { "message_host", &site.message_host },
              { "campus_portal_host", &site.campus_portal_host }, { "totp_setup_address", &site.totp_setup_address },
              { "federated_login_address", &site.federated_login_address } };
    for (const Field& field : fields) {
        // A key that is absent, not a string, or an empty string stops reading at once with
        // "missing text value <key>".
        const json::Value* value = parsed.value().find(field.name);
        if (!value || !value->is_string() || value->as_string().empty())
            return Error(std::string("missing text value ") + field.name);
        *field.value = value->as_string();
    }
    for (const Field& field : fields) {
        std::string_view name = field.name;
        // The three "_address" fields are full addresses and are checked further down; every other
        // field must be a bare host.
        if (!name.ends_with("_address") && !plain_host(*field.value))
            return Error(std::string(name) + " must be a lower-case host name");
    }
    // The equality test keeps moodle_domain strictly below university_domain, not equal to it; the
    // same holds for sign_in_host.
    if (!host_is_or_under(site.moodle_domain, site.university_domain) || site.moodle_domain == site.university_domain)
        return Error("moodle_domain must lie under university_domain");
    if (!host_is_or_under(site.sign_in_host, site.university_domain) || site.sign_in_host == site.university_domain)
        return Error("sign_in_host must lie under university_domain");
    // No equality test here, so the portal host may be either domain itself.
    if (!host_is_or_under(site.campus_portal_host, site.university_domain)
        && !host_is_or_under(site.campus_portal_host, site.federation_domain))
        return Error("campus_portal_host must lie under university_domain or federation_domain");
    // The dot is part of the suffix, so "printer.local" passes and a name merely ending in "local"
    // does not.
    if (!site.message_host.ends_with(".local") || site.message_host == ".local")
        return Error("message_host must lie under .local");

    // The start address is read first because the federated login address must sit on its exact
    // host.
    Address start = TRY(https_address(site, "default_start_address", site.default_start_address));
    if (!host_is_or_under(start.host, site.moodle_domain))
        return Error("default_start_address must be on a host under moodle_domain");
    if (start.path != "/my/courses.php")
        return Error("default_start_address must have the path /my/courses.php");
    Address setup = TRY(https_address(site, "totp_setup_address", site.totp_setup_address));
    if (setup.host != site.campus_portal_host)
        return Error("totp_setup_address must be on campus_portal_host");
    if (!setup.path.ends_with("/co_loc_wbpi.list"))
        return Error("totp_setup_address must end in co_loc_wbpi.list");
    Address federated = TRY(https_address(site, "federated_login_address", site.federated_login_address));
    // Exact host equality: another host under moodle_domain is refused.
    if (federated.host != start.host)
        return Error("federated_login_address must be on the host of default_start_address");
    if (federated.path != "/Shibboleth.sso/Login")
        return Error("federated_login_address must have the path /Shibboleth.sso/Login");
    return site;
}

} // namespace tn::moodle
