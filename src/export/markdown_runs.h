#pragma once

// Runs as Markdown with a few HTML elements, and the words the export uses
// for colours. Run text is escaped so that the Markdown import reads back the
// same characters: "$5" must not turn into math nor "2*3" into italics.

#include "records/note/blocks.h"
#include "records/note/canvas_object.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tn::exporting {

// Colour key ("#rrggbb") to colour word, built once per note.
using ColourWords = std::map<std::string, std::string>;

// A line feed inside a run is written as `line_break`: "<br>" in a paragraph;
// inside a table cell, where "<br>" separates the cell's paragraphs, wrapped
// in an empty span (`cell_line_break`) so that the import keeps it in its run.
inline constexpr std::string_view cell_line_break = "<span ow=\"\"><br></span>";
std::string markdown_runs(
    const std::vector<note::Run>& runs, const ColourWords& words, std::string_view line_break = "<br>");

// The colour's key, or its word when the note has one; a text that is no
// colour comes back unchanged.
std::string export_colour_name(std::string_view text, const ColourWords& words);

// Each colour key (drawing and run colours first, then highlights) gets the
// word of the nearest table colour within 85; a word names one key per note,
// the first met, so the import's one colour per word brings back the right one.
ColourWords build_colour_words(const std::vector<note::CanvasObject>& objects);

// "<!--tn:palette c1=\"#c0392b:red\" ... h1=\"...\"-->\n\n", or empty when
// the note has no colour words.
std::string palette_mark(const std::vector<note::CanvasObject>& objects, const ColourWords& words);

// Run and cell text made safe for the import: a backslash before "\", "*",
// "~", "$", "|" and a "<" that opens a tag; line feeds as `line_break`.
std::string escape_run_text(std::string_view text, std::string_view line_break = "<br>");

// "<!--tn:" inside note text written as "<\!--tn:", so that no text of the
// note can open a mark.
std::string guard_marks(std::string_view text);

// The shortest decimal form without exponent: 14, 10.5.
std::string plain_number(double value);

} // namespace tn::exporting
