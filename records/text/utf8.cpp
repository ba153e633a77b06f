/*
 * Checks UTF-8 by stepping from one whole sequence to the next, and encodes one code point in one
 * to four bytes.
 */
#include "records/text/utf8.h"

namespace tn::text {

bool is_valid_utf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        // A stray continuation or invalid lead byte is not in any lead range, so utf8_sequence
        // returns 0 and the walk stops.
        size_t length = p[i] < 0x80 ? 1 : utf8_sequence(p + i, text.size() - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

void append_utf8(std::string& out, char32_t c)
{
    // The thresholds pick the shortest form: U+00E9 is below 0x800, so it takes two bytes, 0xC3
    // 0xA9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace tn::text
