#pragma once

// The application icon (icons/256x256.png), compiled into the program: the
// source of the main window's default icon.

#include <string_view>

namespace tn::config {

// The PNG file's bytes. Defined by a source generated at build time.
std::string_view app_icon_png();

} // namespace tn::config
