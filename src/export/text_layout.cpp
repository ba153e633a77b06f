/*
 * Lays out a text object's blocks as words placed in canvas pixels. walk_blocks sends each
 * paragraph, and each table cell's paragraphs, through layout_paragraph, which measures
 * space-ended pieces with measured_text_width and wraps them greedily. layout_text_words keeps the
 * words, while text_object_height keeps only the bottom, so both follow the same positions.
 */
#include "src/export/text_layout.h"

#include "src/export/text_runs.h"

#include <algorithm>

namespace tn::exporting {

namespace {

// Any other name, including an unrecognised one, gets the default bullet glyph.
std::optional<std::string> bullet_glyph(const std::optional<std::string>& bullet)
{
    if (!bullet)
        return std::nullopt;
    if (*bullet == "dash" || *bullet == "square")
        return "-";
    if (*bullet == "arrow")
        return ">";
    if (*bullet == "circle")
        return "o";
    return "\xE2\x80\xA2";
}

// Cuts a run's text after every space; pieces keep their trailing space.
std::vector<std::string> pieces_of(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string current;
    // "a b  c" gives "a ", "b ", " ", "c": a doubled space becomes a piece of its own. Empty text
    // gives no pieces.
    for (char c : text) {
        current += c;
        if (c == ' ') {
            pieces.push_back(current);
            current.clear();
        }
    }
    if (!current.empty())
        pieces.push_back(current);
    return pieces;
}

// Walks the blocks as the layout does; answers the bottom of the last block.
double walk_blocks(const note::TextObject& text, double width, std::vector<PlacedWord>& out)
{
    // Content starts 9 px in and 6 px down from the object's origin.
    double left = text.x + 9;
    double top = text.y + 6;
    for (const note::Block& block : text.blocks) {
        if (const auto* p = std::get_if<note::Paragraph>(&block)) {
            top = layout_paragraph(*p, left, top, width, out);
            continue;
        }
        const auto& table = std::get<note::TableBlock>(block);
        for (size_t r = 0; r < table.rows.size(); ++r) {
            double cell_left = left;
            for (size_t k = 0; k < table.rows[r].cells.size(); ++k) {
                // Columns without a listed width get 120 px.
                double column = k < table.col_widths.size() ? table.col_widths[k] : 120;
                // Every row is a fixed 26 px and its cell content starts 4 px below the row top,
                // whatever height earlier rows' content reached.
                double cell_top = top + static_cast<double>(r) * 26 + 4;
                for (const note::Paragraph& p : table.rows[r].cells[k].blocks)
                    cell_top = layout_paragraph(p, cell_left + 6, cell_top, column - 12, out);
                cell_left += column;
            }
        }
        // The table's height counts only rows times 26 plus 6, not the bottoms its cells returned.
        top += static_cast<double>(table.rows.size()) * 26 + 6;
    }
    return top;
}

} // namespace

double layout_paragraph(
    const note::Paragraph& paragraph, double left, double top, double width, std::vector<PlacedWord>& out)
{
    // The line height comes from the largest run size, never less than 11 pt: 4/3 turns pt into px
    // and 1.5 is the spacing, so 11 pt gives a 22 px line with the baseline 10.45 px below its
    // top.
    double m = 11;
    for (const note::Run& run : paragraph.runs)
        m = std::max(m, run.size.value_or(11));
    double line = 4.0 / 3.0 * m * 1.5;
    double baseline = 0.95 * m;

    struct Word {
        PlacedWord placed;
        double width;
    };
    std::vector<Word> words;
    for (const note::Run& run : paragraph.runs) {
        std::string text = run.math ? "[" + run.text + "]" : run.text;
        double size = run.size.value_or(11);
        FontClass family = builtin_font_for(run.font);
        for (std::string& piece : pieces_of(text)) {
            double w = measured_text_width(piece, { family, run.b, run.i }, size);
            words.push_back(
                { PlacedWord { std::move(piece), run.color, run.hl, 0, 0, size, run.b, run.i, family }, w });
        }
    }
    // A paragraph without pieces still advances one line and places nothing.
    if (words.empty())
        return top + line;
    // Each indent level moves 22 px, and a bullet pushes text 16 px further, while the wrap limit
    // stays left + width.
    double x0 = left + paragraph.indent * 22.0;
    double start = x0;
    if (auto glyph = bullet_glyph(paragraph.bullet)) {
        out.push_back(
            PlacedWord { *glyph, std::nullopt, std::nullopt, x0, top + baseline, m, false, false, FontClass::Sans });
        start = x0 + 16;
    }
    double x = start;
    for (Word& word : words) {
        // A word wraps only when the line already holds one, so an over-long word stays on its
        // line and runs past the edge. A piece's trailing space counts toward its width.
        if (x > start && left + width < x + word.width) {
            top += line;
            x = start;
        }
        word.placed.x = x;
        word.placed.y = top + baseline;
        out.push_back(std::move(word.placed));
        x += word.width;
    }
    return top + line;
}

std::vector<PlacedWord> layout_text_words(const note::TextObject& text)
{
    std::vector<PlacedWord> words;
    walk_blocks(text, text.width - 18, words);
    return words;
}

double text_object_height(const note::TextObject& text)
{
    std::vector<PlacedWord> ignored;
    // The bottom minus the origin plus a 6 px bottom margin; one 11 pt paragraph gives 6 + 22 + 6
    // = 34. An object without blocks gets 12, and min_height and the floor of 24 apply after.
    double height = text.blocks.empty() ? 12 : walk_blocks(text, std::max(text.width - 18, 1.0), ignored) - text.y + 6;
    if (text.min_height)
        height = std::max(height, *text.min_height);
    return std::max(height, 24.0);
}

std::pair<double, double> word_line_span(const PlacedWord& word)
{
    // Reverses layout_paragraph's baseline offset; the span height uses a 1.35 factor, so an 11 pt
    // word spans 19.8 px.
    double top = word.y - 0.95 * word.size;
    return { top, top + word.size * 4.0 / 3.0 * 1.35 };
}

} // namespace tn::exporting
