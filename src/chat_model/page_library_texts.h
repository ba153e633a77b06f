#pragma once

// The files of page-scripts/, compiled in as text by the build.

#include <string_view>

namespace tn::chat_model {

std::string_view login_wall_library_text(); // page-scripts/login-wall.js
std::string_view composer_library_text(); // page-scripts/composer.js
std::string_view reply_library_text(); // page-scripts/reply.js
std::string_view model_picker_library_text(); // page-scripts/model-picker.js
std::string_view quick_poll_library_text(); // page-scripts/quick-poll.js

} // namespace tn::chat_model
