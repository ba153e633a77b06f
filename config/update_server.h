#pragma once

// The program's update server and the key that signs its packages. The host
// is chosen when the program is built (CMake cache variable TN_UPDATE_HOST),
// so test builds can point the updater and the mailbox at a local server.

#include <string>
#include <string_view>

namespace tn::config {

// "updates.tessarine.app", or whatever host (optionally with ":port") the
// build was given.
std::string_view update_host();
// "https://" + the host: the origin the policy lets the page connect to.
std::string update_server_origin();
// The release manifest address with the updater's placeholders left in.
std::string update_endpoint_template();

// Base64 of the two-line minisign public-key file whose key checks the
// signatures of update packages (152 characters). Only the public half is
// part of the program; the secret key never enters the repository.
std::string_view update_public_key();

} // namespace tn::config
