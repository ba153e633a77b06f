#pragma once

// White space as Unicode defines it (the White_Space property), on UTF-8
// text: user texts (titles, names, queries, list lines, Markdown) are trimmed
// this way, so a no-break space at either end goes like an ASCII blank. A
// byte that does not start a well-formed sequence is never white space.

#include <cstddef>
#include <string_view>

namespace tn::text {

constexpr bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The byte length of the white-space character that starts (ends) `text`,
// or 0 when it starts (ends) with anything else.
size_t leading_white_space(std::string_view text);
size_t trailing_white_space(std::string_view text);

std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);
std::string_view trim_white_space(std::string_view text);

} // namespace tn::text
