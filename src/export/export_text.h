#pragma once

// Text and colour facts about canvas objects that the Markdown export writes:
// colour keys, the distinct colours of a note, the short label of a text
// window and the label of a media key.

#include "records/note/canvas_object.h"
#include "records/text/ascii.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::exporting {

// 0xRRGGBB of "#abc", "abc", "##aabbcc", " #AaBbCc " and the like; nothing
// for any other text.
std::optional<uint32_t> parse_hex_colour(std::string_view text);

// The note's colour keys in document order: `colours` from drawings (a
// shape's fill after its colour) and run colours, `highlights` from runs.
struct ExportColours {
    std::vector<std::string> colours;
    std::vector<std::string> highlights;
};
ExportColours collect_export_colours(const std::vector<note::CanvasObject>& objects);

// The first paragraph with text, words joined by single spaces, cut to 40
// characters and "…"; nothing when no paragraph has text. Tables are passed over.
std::optional<std::string> text_label(const std::vector<note::Block>& blocks);

// True when the text holds nothing but ASCII white space.
bool is_blank_text(std::string_view text);
using text::replace_all;

// The last component of a media key ("/" and "\" separate), else the key.
std::string media_label(std::string_view key);

// Every run of a text window: paragraphs, then each table's cells row by row.
template<typename F>
void for_each_run(const std::vector<note::Block>& blocks, F&& visit)
{
    for (const note::Block& block : blocks) {
        if (const auto* paragraph = std::get_if<note::Paragraph>(&block)) {
            for (const note::Run& run : paragraph->runs)
                visit(run);
            continue;
        }
        for (const note::TableRow& row : std::get<note::TableBlock>(block).rows) {
            for (const note::TableCell& cell : row.cells) {
                for (const note::Paragraph& paragraph : cell.blocks) {
                    for (const note::Run& run : paragraph.runs)
                        visit(run);
                }
            }
        }
    }
}

} // namespace tn::exporting
