#pragma once
// UTF-8: checking sequences strictly (the JSON reader refuses bad text, the
// writer never produces it, names, paths and files from outside are tested
// with it) and writing one Unicode scalar value.

#include <cstddef>
#include <string>
#include <string_view>

namespace tn::text {

// Length of the valid UTF-8 sequence of two to four bytes at `p`, or 0.
// Overlong forms, encoded surrogates and code points past U+10FFFF are
// refused.
inline size_t utf8_sequence(const unsigned char* p, size_t available)
{
    unsigned char lead = p[0];
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (available < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

// Every byte belongs to a valid sequence (ASCII or as above).
bool is_valid_utf8(std::string_view text);

// Appends `c` (a scalar value, at most U+10FFFF) to `out` in UTF-8.
void append_utf8(std::string& out, char32_t c);

} // namespace tn::text
