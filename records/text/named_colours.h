#pragma once

// The colour words shared by the Markdown export (naming a colour) and the
// Markdown import (resolving a word). Row order matters: a word that appears
// twice ("red" for #ff0000 and #c0392b) resolves to its first row, and the
// export breaks distance ties by the earlier row.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tn::text {

struct NamedColour {
    std::string_view word;
    uint32_t rgb; // 0xRRGGBB
};

inline constexpr std::array<NamedColour, 24> named_colours { {
    { "red", 0xff0000 },
    { "red", 0xc0392b },
    { "orange", 0xffa500 },
    { "yellow", 0xffff00 },
    { "yellow", 0xfff59d },
    { "green", 0x008000 },
    { "green", 0x27ae60 },
    { "teal", 0x008080 },
    { "blue", 0x0000ff },
    { "blue", 0x3498db },
    { "indigo", 0x4b0082 },
    { "purple", 0x800080 },
    { "pink", 0xffc0cb },
    { "brown", 0xa52a2a },
    { "gray", 0x808080 },
    { "black", 0x000000 },
    { "white", 0xffffff },
    { "cyan", 0x00ffff },
    { "magenta", 0xff00ff },
    { "lime", 0x00ff00 },
    { "navy", 0x000080 },
    { "maroon", 0x800000 },
    { "olive", 0x808000 },
    { "gold", 0xffd700 },
} };

// The first row whose word equals `word`, ASCII letters compared without
// regard to case; nothing for a word the table does not hold.
std::optional<NamedColour> find_named_colour(std::string_view word);

// "#rrggbb" (lower case) of an RGB value.
std::string rgb_hex(uint32_t rgb);

} // namespace tn::text
