#pragma once

// Text as the native PDF draws it: the characters the standard faces hold in
// the standard face of the run (measured with that face's own widths, bold
// with bold ones), every other character in a system font that has it,
// embedded as a subset, and "?" only where no installed font draws it.

#include "src/export/measures.h"
#include "src/export/pdf/font_program.h"
#include "src/export/pdf/page_ops.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tn::exporting {

// A stretch of text drawn in one font: a standard face with WinAnsi bytes,
// or a system font's glyphs.
struct TextPiece {
    int face = 4;
    std::string winansi;
    std::shared_ptr<const pdf::FontProgram> font;
    std::vector<uint32_t> glyphs;
    std::u32string chars;
    double width = 0; // 1/1000 em
};

struct TextStyle {
    FontClass family = FontClass::Sans;
    bool bold = false;
    bool italic = false;
};

std::vector<TextPiece> text_pieces(std::string_view utf8, const TextStyle& style);

// Width in canvas pixels at `size` pt, as the pieces are drawn.
double measured_text_width(std::string_view utf8, const TextStyle& style, double size);

// Appends the text's sections, the first starting at (x, y) pt on the
// baseline and each following where the one before ends.
void append_text(pdf::PageOps& page, const pdf::PointPt& at, float size, std::string_view utf8, const TextStyle& style);

} // namespace tn::exporting
