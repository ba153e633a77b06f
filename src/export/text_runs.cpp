/*
 * Splits UTF-8 text into pieces that are each drawn in one font. Characters WinAnsi holds, and
 * control characters, go into standard-face pieces measured with standard widths; any other
 * character goes into a piece for the system font that has its glyph, or becomes "?" when none
 * does. measured_text_width and append_text both go through text_pieces, so a measured width
 * equals the drawn advance.
 */
#include "src/export/text_runs.h"

#include "src/export/pdf/utf8.h"
#include "src/export/standard_widths.h"
#include "src/platform/system_fonts.h"

#include <iostream>
#include <map>
#include <mutex>

namespace tn::exporting {

namespace {

// Sans, and any value not listed, map to "sans-serif".
const char* generic_family(FontClass family)
{
    switch (family) {
    case FontClass::Serif:
        return "serif";
    case FontClass::Mono:
        return "monospace";
    case FontClass::Sans:
        break;
    }
    return "sans-serif";
}

// Faces of system fonts, each read once per process: a page of CJK text
// asks for the same face thousands of times, and several exports may run
// at once.
std::shared_ptr<const pdf::FontProgram> program_for(const platform::FontFace& face)
{
    // Load failures are cached as nullptr too, so a broken file is reported once and never
    // retried. The lock is held during loading, so concurrent callers of any face wait.
    static std::mutex mutex;
    static std::map<platform::FontFace, std::shared_ptr<const pdf::FontProgram>> loaded;
    std::scoped_lock lock(mutex);
    if (auto known = loaded.find(face); known != loaded.end())
        return known->second;
    auto program = pdf::FontProgram::load(face.file, face.index);
    if (program.is_error())
        std::cerr << "pdf: " << program.error().text() << "\n";
    auto answer = program.is_ok() ? program.release_value() : nullptr;
    loaded.emplace(face, answer);
    return answer;
}

// The system font drawing c for the style, with the glyph, or nothing.
std::pair<std::shared_ptr<const pdf::FontProgram>, uint32_t> system_glyph(char32_t c, const TextStyle& style)
{
    // A null program, whether from no font list, no face or no glyph, makes text_pieces write "?".
    auto fonts = platform::system_fonts();
    auto face = fonts ? fonts->face_for(c, { generic_family(style.family), style.bold, style.italic }) : std::nullopt;
    if (!face)
        return { nullptr, 0 };
    auto program = program_for(*face);
    auto glyph = program ? program->glyph(c) : std::nullopt;
    if (!glyph)
        return { nullptr, 0 };
    return { program, *glyph };
}

} // namespace

std::vector<TextPiece> text_pieces(std::string_view utf8, const TextStyle& style)
{
    // One standard face serves the whole text, and every piece records it.
    int face = face_for(style.family, style.bold, style.italic);
    std::vector<TextPiece> pieces;
    // Consecutive standard characters extend the last piece while it is a standard one; after a
    // system-font piece, a new standard piece starts.
    auto standard = [&](std::string_view bytes) {
        if (pieces.empty() || pieces.back().font)
            pieces.push_back(TextPiece { face, {}, nullptr, {}, {}, 0 });
        for (char byte : bytes) {
            pieces.back().winansi += byte;
            pieces.back().width += standard_width(face, static_cast<unsigned char>(byte));
        }
    };
    for (size_t i = 0; i < utf8.size();) {
        size_t start = i;
        char32_t c = pdf::next_scalar(utf8, i);
        // C0 and C1 control characters take the standard path even when winansi_char rejects them.
        if (winansi_char(c) || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            standard(winansi_bytes(utf8.substr(start, i - start)));
            continue;
        }
        auto [program, glyph] = system_glyph(c, style);
        if (!program) {
            standard("?");
            continue;
        }
        // A new piece starts only when the font changes; the cache hands back the same program
        // pointer, so runs in one face merge.
        if (pieces.empty() || pieces.back().font != program)
            pieces.push_back(TextPiece { face, {}, program, {}, {}, 0 });
        pieces.back().glyphs.push_back(glyph);
        pieces.back().chars.push_back(c);
        pieces.back().width += program->advance(glyph);
    }
    return pieces;
}

double measured_text_width(std::string_view utf8, const TextStyle& style, double size)
{
    double em = 0;
    for (const TextPiece& piece : text_pieces(utf8, style))
        em += piece.width;
    // Sums 1/1000 em units, scales them to pt by size, then to px by 4/3: 500 units at 12 pt give
    // 6 pt, which is 8 px.
    return size * em / 1000.0 * 4.0 / 3.0;
}

void append_text(pdf::PageOps& page, const pdf::PointPt& at, float size, std::string_view utf8, const TextStyle& style)
{
    float x = at.x;
    for (TextPiece& piece : text_pieces(utf8, style)) {
        if (piece.font)
            page.ops.push_back(pdf::GlyphText { x, at.y, piece.font, size, std::move(piece.glyphs), piece.chars });
        else
            page.ops.push_back(pdf::Text { x, at.y, piece.face, size, std::move(piece.winansi) });
        // Page positions are in pt, so the advance has no 4/3 factor.
        x += static_cast<float>(piece.width / 1000.0 * size);
    }
}

} // namespace tn::exporting
