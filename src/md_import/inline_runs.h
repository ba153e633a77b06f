#pragma once

// Inline Markdown as the export writes it for runs: a span carrying colour,
// highlight, font and size ("<span ow="c:red;s:12">"), the elements mark, u,
// sub, sup and br, the markers ***, **, ~~ and *, math between "$", and a
// backslash before ASCII punctuation for that character itself. Also the
// colour vocabulary: the file's palette, the shared colour words and hex
// colours.

#include "records/note/blocks.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::md_import {

// What the text being parsed carries; the empty style at the start of every
// line and cell piece.
struct RunStyle {
    bool b = false;
    bool i = false;
    bool u = false;
    bool s = false;
    bool sub = false;
    bool sup = false;
    bool math = false;
    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<std::string> color;
    std::optional<std::string> hl;
};

// Lower-case colour word to colour, from the file's palette mark.
using Palette = std::map<std::string, std::string>;

// Text nested deeper than this is kept verbatim, so hostile input cannot
// exhaust the stack.
inline constexpr int max_inline_depth = 32;

std::vector<note::Run> parse_inline_runs(
    std::string_view text, const RunStyle& style, const Palette& palette, int depth = 0);

// Adds text in a style, joining the last run when both are plain text of
// the same formatting.
void append_text_run(std::vector<note::Run>& runs, const RunStyle& style, std::string_view text);
note::Run make_run(std::string_view text, const RunStyle& style);

// A palette word, a hex colour (3 or 6 digits, "#" optional), a colour word
// of the shared table, else the trimmed value unchanged.
std::string resolve_colour(std::string_view value, const Palette& palette);
// "#" and six lower-case hex digits, from 3 or 6 digits after any "#"s.
std::optional<std::string> normalise_hex_colour(std::string_view text);

// The palette mark's "c…" and "h…" attributes, each "colour:word".
Palette read_palette(const std::map<std::string, std::string>& attributes);

} // namespace tn::md_import
