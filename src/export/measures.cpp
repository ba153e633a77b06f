/*
 * Turns byte counts into short size labels and estimates text widths from fixed per-character em
 * fractions. It also clamps raster widths, picks a standard face number from a family name and
 * style flags, and maps Unicode text onto the Windows-1252 set the standard fonts can show.
 * cp1252_byte decides membership in that set: winansi_char asks it whether a character fits
 * unchanged and otherwise offers a few look-alikes. winansi_text keeps the mapped result as UTF-8,
 * while winansi_bytes passes it through cp1252_byte again to get single bytes. No function keeps
 * state between calls.
 */
#include "src/export/measures.h"

#include "records/text/ascii.h"
#include "src/export/pdf/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tn::exporting {

namespace {

// The characters Windows-1252 places at 0x80 to 0x9F, by byte.
struct Cp1252 {
    char32_t scalar;
    unsigned char byte;
};
// 27 entries; the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D carry no character in Windows-1252, so
// nothing maps to them.
constexpr Cp1252 cp1252_high[] = { { 0x20AC, 0x80 }, { 0x201A, 0x82 }, { 0x0192, 0x83 }, { 0x201E, 0x84 },
    { 0x2026, 0x85 }, { 0x2020, 0x86 }, { 0x2021, 0x87 }, { 0x02C6, 0x88 }, { 0x2030, 0x89 }, { 0x0160, 0x8A },
    { 0x2039, 0x8B }, { 0x0152, 0x8C }, { 0x017D, 0x8E }, { 0x2018, 0x91 }, { 0x2019, 0x92 }, { 0x201C, 0x93 },
    { 0x201D, 0x94 }, { 0x2022, 0x95 }, { 0x2013, 0x96 }, { 0x2014, 0x97 }, { 0x02DC, 0x98 }, { 0x2122, 0x99 },
    { 0x0161, 0x9A }, { 0x203A, 0x9B }, { 0x0153, 0x9C }, { 0x017E, 0x9E }, { 0x0178, 0x9F } };

std::optional<unsigned char> cp1252_byte(char32_t c)
{
    // Printable ASCII and Latin-1 from 160 up keep their code as the byte, e.g. U+00E9 gives 0xE9.
    // Control codes and 128 to 159 fall to the table, which only holds scalars from U+0152 up, so
    // they give nothing; U+20AC is found there and gives 0x80.
    if ((c >= 32 && c <= 126) || (c >= 160 && c <= 255))
        return static_cast<unsigned char>(c);
    for (const Cp1252& entry : cp1252_high) {
        if (entry.scalar == c)
            return entry.byte;
    }
    return std::nullopt;
}

// Rough advance in em of a proportional face: narrow punctuation and i, j, l at 0.28, spaces,
// brackets and f, r, t at 0.34, and %, @, M, W, m, w at 0.86. Other capitals are 0.68 and digits
// 0.56. Everything else, including every non-ASCII character, is 0.52.
double em_width(char32_t c)
{
    switch (c) {
    case '!':
    case '\'':
    case ',':
    case '.':
    case ':':
    case ';':
    case '`':
    case '|':
    case 'I':
    case 'i':
    case 'j':
    case 'l':
        return 0.28;
    case ' ':
    case '(':
    case ')':
    case '-':
    case '/':
    case '[':
    case ']':
    case '\\':
    case 'f':
    case 'r':
    case 't':
        return 0.34;
    case '%':
    case '@':
    case 'M':
    case 'W':
    case 'm':
    case 'w':
        return 0.86;
    default:
        break;
    }
    if (c >= 'A' && c <= 'Z')
        return 0.68;
    if (c >= '0' && c <= '9')
        return 0.56;
    return 0.52;
}

std::string one_decimal(double value)
{
    // printf rounds the binary value; halves of one decimal are rare enough
    // in byte counts that the nearest-even rule of the format is what shows.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

} // namespace

std::string format_file_size(uint64_t n)
{
    constexpr uint64_t kib = 1024, mib = kib * 1024, gib = mib * 1024;
    // Below 1 KiB the exact count is shown, e.g. 1023 gives "1023 B".
    if (n < kib)
        return std::to_string(n) + " B";
    if (n < mib) {
        // nearbyint uses the current rounding mode, ties to even by default, so 1536 bytes gives
        // "2 KB". Just under 1 MiB, 1048575 rounds up to "1024 KB". The floor of 1 never binds,
        // since n is at least 1024 here.
        double value = std::max(1.0, std::nearbyint(static_cast<double>(n) / 1024.0));
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.0f KB", value);
        return buffer;
    }
    if (n < gib)
        return one_decimal(static_cast<double>(n) / 1024.0 / 1024.0) + " MB";
    return one_decimal(static_cast<double>(n) / 1024.0 / 1024.0 / 1024.0) + " GB";
}

double text_width(std::string_view text, FontClass family, double size)
{
    double sum = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t c = pdf::next_scalar(text, i);
        // Serif shares the proportional table with Sans; only Mono has a fixed 0.6 em per
        // character.
        sum += family == FontClass::Mono ? 0.6 : em_width(c);
    }
    // Multiplying by 4/3 turns points into pixels at 96 per inch. For example, "Hi" in Sans at 12
    // pt gives (0.68 + 0.28) × 12 × 4/3 = 15.36.
    return size * sum * 4.0 / 3.0;
}

uint32_t pdf_raster_width(double width, double scale)
{
    // Twice width times scale, held between 160 and 1600, e.g. 595 at scale 1 gives 1190.
    // std::clamp passes NaN through unchanged, so NaN is caught separately and becomes 160.
    double v = std::clamp(width * scale * 2.0, 160.0, 1600.0);
    return std::isnan(v) ? 160 : static_cast<uint32_t>(v);
}

uint32_t area_raster_width(double width, double scale)
{
    // Same as above without the doubling and with a cap of 4096.
    double v = std::clamp(width * scale, 160.0, 4096.0);
    return std::isnan(v) ? 160 : static_cast<uint32_t>(v);
}

FontClass builtin_font_for(const std::optional<std::string>& family)
{
    if (!family)
        return FontClass::Sans;
    std::string lower = text::ascii_lower(*family);
    // Serif words are tested first and by substring, so a name holding words of both kinds, such
    // as "Book Mono", is Serif.
    for (const char* word : { "times", "georgia", "cambria", "garamond", "serif", "book" }) {
        if (lower.find(word) != std::string::npos)
            return FontClass::Serif;
    }
    for (const char* word : { "consolas", "courier", "mono" }) {
        if (lower.find(word) != std::string::npos)
            return FontClass::Mono;
    }
    return FontClass::Sans;
}

int face_for(FontClass family, bool bold, bool italic)
{
    // Serif faces are 0 to 3 and Sans 4 to 7, ordered regular, bold, italic, bold italic. Mono is
    // 8 to 11, but italic comes before bold: regular 8, italic 9, bold 10, bold italic 11.
    int b = bold ? 1 : 0, i = italic ? 1 : 0;
    switch (family) {
    case FontClass::Serif:
        return b + 2 * i;
    case FontClass::Mono:
        return 8 + i + 2 * b;
    case FontClass::Sans:
        break;
    }
    return 4 + b + 2 * i;
}

std::optional<char32_t> winansi_char(char32_t c)
{
    if (cp1252_byte(c))
        return c;
    // Outside the set, O and U with double acute become their umlaut forms, and the minus sign
    // becomes a hyphen. The bullet and dot operators become a middle dot, and tilde operator and
    // almost-equal become "~".
    switch (c) {
    case 0x0150:
        return U'\u00D6';
    case 0x0151:
        return U'\u00F6';
    case 0x0170:
        return U'\u00DC';
    case 0x0171:
        return U'\u00FC';
    case 0x2212:
        return U'-';
    case 0x2219:
    case 0x22C5:
        return U'\u00B7';
    case 0x223C:
    case 0x2248:
        return U'~';
    default:
        return std::nullopt;
    }
}

std::string winansi_text(std::string_view utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();)
        pdf::append_utf8(out, winansi_char(pdf::next_scalar(utf8, i)).value_or(U'?'));
    return out;
}

std::string winansi_bytes(std::string_view utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t mapped = winansi_char(pdf::next_scalar(utf8, i)).value_or(U'?');
        // Every value winansi_char returns, like "?" itself, lies in the set, so the inner "?"
        // fallback is not reached.
        out += static_cast<char>(cp1252_byte(mapped).value_or('?'));
    }
    return out;
}

} // namespace tn::exporting
