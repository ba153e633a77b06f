#pragma once

// Walking UTF-8 text by Unicode scalar values; a malformed byte counts as
// one U+FFFD so that no input stops a walk.

#include "records/text/utf8.h"

#include <string>
#include <string_view>
#include <vector>

namespace tn::pdf {

inline char32_t next_scalar(std::string_view s, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return extra == 0 ? c : 0xFFFD;
    }
    char32_t value = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return value;
}

inline std::u32string decode_utf8(std::string_view s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();)
        out.push_back(next_scalar(s, i));
    return out;
}

using text::append_utf8;

} // namespace tn::pdf
