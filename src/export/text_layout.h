#pragma once

// Laying out a text window without a browser: widths measured in the faces
// the PDF draws with (bold and italic included), wrapping at spaces, one line height per paragraph, fixed-height table
// rows. The page drawer, the paginator and the height function all use exactly these rules, so the words a page draws
// are the ones the paginator measured.

#include "records/note/canvas_object.h"
#include "src/export/measures.h"

#include <optional>
#include <string>
#include <vector>

namespace tn::exporting {

struct PlacedWord {
    std::string text;
    std::optional<std::string> colour;
    std::optional<std::string> highlight;
    double x = 0; // left edge, canvas px
    double y = 0; // baseline, canvas px
    double size = 11; // pt
    bool bold = false;
    bool italic = false;
    FontClass family = FontClass::Sans;
};

// Appends the paragraph's words; answers its bottom y.
double layout_paragraph(
    const note::Paragraph& paragraph, double left, double top, double width, std::vector<PlacedWord>& out);
std::vector<PlacedWord> layout_text_words(const note::TextObject& text);
double text_object_height(const note::TextObject& text);

// The vertical extent a placed word's line takes: [top, bottom].
std::pair<double, double> word_line_span(const PlacedWord& word);

} // namespace tn::exporting
