/*
 * Flattens a note's canvas into searchable plain text. It visits only text objects and joins run
 * texts paragraph by paragraph and table row by table row.
 */
#include "src/search/note_text.h"

namespace tn::search {

namespace {

void append_runs(std::string& out, const note::Paragraph& paragraph)
{
    for (const note::Run& run : paragraph.runs)
        out += run.text;
}

} // namespace

std::string note_plain_text(const std::vector<note::CanvasObject>& objects)
{
    std::string out;
    for (const note::CanvasObject& object : objects) {
        const auto* text = std::get_if<note::TextObject>(&object);
        if (!text)
            continue;
        for (const note::Block& block : text->blocks) {
            if (const auto* paragraph = std::get_if<note::Paragraph>(&block)) {
                append_runs(out, *paragraph);
                out += '\n';
                continue;
            }
            // Any block that is not a paragraph is taken as a table; std::get throws
            // bad_variant_access if the block holds another alternative.
            for (const note::TableRow& row : std::get<note::TableBlock>(block).rows) {
                for (const note::TableCell& cell : row.cells) {
                    for (const note::Paragraph& paragraph : cell.blocks) {
                        append_runs(out, paragraph);
                        out += ' ';
                    }
                }
                // A row with cells "a" and "b" gives "a b \n". A cell with no paragraphs adds
                // nothing, not even a space.
                out += '\n';
            }
        }
    }
    return out;
}

} // namespace tn::search
