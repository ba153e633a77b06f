/*
 * Builds the GIF service settings once, from build macros, splitting the comma-separated domain
 * list into entries.
 */
#include "config/gif_service.h"

#ifndef TN_GIF_ORIGIN
#error "TN_GIF_ORIGIN and TN_GIF_DOMAINS must be defined by the build"
#endif

namespace tn::config {

const GifService& gif_service()
{
    static const GifService service = [] {
        GifService built { TN_GIF_ORIGIN, {} };
        std::string domains = TN_GIF_DOMAINS;
        size_t start = 0;
        while (start <= domains.size()) {
            size_t end = domains.find(',', start);
            if (end == std::string::npos)
                end = domains.size();
            // Empty pieces from ",," or a leading or trailing comma are skipped, so "a,,b," yields
            // two domains.
            if (end > start)
                built.domains.push_back(domains.substr(start, end - start));
            start = end + 1;
        }
        return built;
    }();
    return service;
}

} // namespace tn::config
