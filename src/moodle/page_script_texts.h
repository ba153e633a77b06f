#pragma once

// The page scripts of page-scripts/, compiled in.

#include <string_view>

namespace tn::moodle {

std::string_view moodle_init_text();
std::string_view moodle_login_hook_text();

} // namespace tn::moodle
