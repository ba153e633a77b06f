#pragma once

// The GIF search service and the hosts whose GIF links may be saved. Chosen
// when the program is built (CMake cache variables TN_GIF_ORIGIN and
// TN_GIF_DOMAINS), so test builds can point the picker at a local server.

#include <string>
#include <vector>

namespace tn::config {

struct GifService {
    // Where the search requests go, without a trailing "/"
    // ("https://api.klipy.com", whose media hosts the page policy lets
    // pictures come from).
    std::string origin;
    // Links are accepted on subdomains (at any depth) of these domains: the
    // service's own and those of two other public GIF services.
    std::vector<std::string> domains;
};

const GifService& gif_service();

} // namespace tn::config
