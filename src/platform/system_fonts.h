#pragma once

// The fonts installed on this computer, asked for one that draws a given
// character with outlines an exported PDF can embed (TrueType or CFF).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tn::platform {

// What the text asks for: a generic family ("sans-serif", "serif",
// "monospace") and its weight and slant.
struct FontWish {
    std::string family = "sans-serif";
    bool bold = false;
    bool italic = false;
    friend auto operator<=>(const FontWish&, const FontWish&) = default;
};

// A face inside a font file (collections hold several).
struct FontFace {
    std::filesystem::path file;
    unsigned index = 0;
    friend auto operator<=>(const FontFace&, const FontFace&) = default;
};

class SystemFonts {
public:
    virtual ~SystemFonts() = default;
    // The best face for the wish that has an outline for c, or none.
    virtual std::optional<FontFace> face_for(char32_t c, const FontWish& wish) const = 0;
};

// The installed implementation, or the fontconfig one of platform/linux.
std::shared_ptr<SystemFonts> system_fonts();
std::shared_ptr<SystemFonts> fontconfig_system_fonts();

} // namespace tn::platform
