#include "src/moodle/address.h"
#include "src/moodle/site_config.h"

#include <cstdio>
#include <cstdlib>

namespace tn::moodle {

const MoodleSiteConfig& moodle_site()
{
    static const MoodleSiteConfig site = [] {
        auto read = read_site_config(compiled_site_json());
        if (!read) {
            // The build checks the same file, so this only meets a broken build.
            std::fprintf(stderr, "moodle site configuration: %s\n", read.error().text().c_str());
            std::abort();
        }
        return read.release_value();
    }();
    return site;
}

std::string site_link_or_empty(const std::optional<std::string>& link)
{
    if (!link)
        return "";
    auto address = parse_address(*link);
    return address && is_site_address(address.value()) ? address.value().normal : "";
}

} // namespace tn::moodle
