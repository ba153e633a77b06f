/*
 * Looks up colour words in the shared table, taking the first row that matches so a repeated word
 * resolves to its earliest colour, and prints RGB values as hex.
 */
#include "records/text/named_colours.h"

namespace tn::text {

namespace {

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::optional<NamedColour> find_named_colour(std::string_view word)
{
    for (auto const& row : named_colours) {
        if (equal_ignoring_ascii_case(row.word, word))
            return row;
    }
    return std::nullopt;
}

std::string rgb_hex(uint32_t rgb)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "#";
    // Nibbles from bit 20 down to bit 0: 0x3498db gives "#3498db", and any bits above the lowest
    // 24 are dropped.
    for (int i = 0; i < 6; ++i)
        out += digits[(rgb >> (20 - 4 * i)) & 0xf];
    return out;
}

} // namespace tn::text
