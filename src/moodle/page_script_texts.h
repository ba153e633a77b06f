#pragma once

// The page scripts of page-scripts/, compiled in.

#include <string_view>

namespace tn::moodle {

std::string_view moodle_init_text();
std::string_view moodle_login_hook_text();
// The two-factor setup script, with the QR-code reader jsQR 1.4.0 ahead of it.
std::string_view totp_setup_text();

} // namespace tn::moodle
