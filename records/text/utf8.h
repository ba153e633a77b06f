#pragma once
// Writing one Unicode scalar value as UTF-8.

#include <string>

namespace tn::text {

// Appends `c` (a scalar value, at most U+10FFFF) to `out` in UTF-8.
void append_utf8(std::string& out, char32_t c);

} // namespace tn::text
