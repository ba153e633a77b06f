#pragma once

// page-scripts/gnb-library.js, compiled in as text by the build.

#include <string_view>

namespace tn::gnotebook {

std::string_view gnb_library_file_text();

} // namespace tn::gnotebook
