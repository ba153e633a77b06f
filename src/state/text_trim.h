#pragma once

// Trimming the way user texts are trimmed everywhere: Unicode white space
// (not only ASCII) at both ends.

#include <string>
#include <string_view>

namespace tn::state {

std::string trim_unicode_space(std::string_view text);

} // namespace tn::state
