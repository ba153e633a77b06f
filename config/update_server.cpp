/*
 * Builds the update addresses from the host the build defines; compilation stops when
 * TN_UPDATE_HOST is missing, and it must expand to something a string_view can be made from, such
 * as a string literal.
 */
#include "config/update_server.h"

#ifndef TN_UPDATE_HOST
#error "TN_UPDATE_HOST must be defined by the build"
#endif

namespace tn::config {

std::string_view update_host()
{
    return TN_UPDATE_HOST;
}

std::string update_server_origin()
{
    return "https://" + std::string(update_host());
}

// The {{...}} placeholders stay literal for the updater to fill.
std::string update_endpoint_template()
{
    return update_server_origin() + "/updates/{{target}}/{{arch}}/{{current_version}}";
}

std::string_view update_public_key()
{
    // untrusted comment: minisign public key D195083210AEE2D
    // RWQt7gohg1AZDdxTX9dDCbtPWjCp4lvhTdKzG9A6Qe5DfgruWaVGPrmX
    return "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRDE5NTA4MzIxMEFFRTJEClJXUXQ3Z29oZzFBWkRkeFRYOWREQ2J0UFd"
           "qQ3A0bHZoVGRLekc5QTZRZTVEZmdydVdhVkdQcm1YCg==";
}

} // namespace tn::config
