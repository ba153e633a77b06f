#pragma once

// The lines after a text mark: paragraphs with indent, bullet and
// alignment, and pipe tables whose cells may hold several paragraphs.

#include "records/note/blocks.h"
#include "src/md_import/inline_runs.h"

#include <string_view>
#include <vector>

namespace tn::md_import {

// A left-aligned paragraph; one empty run when given none.
note::Paragraph make_paragraph(std::vector<note::Run> runs, uint8_t indent = 0,
    std::optional<std::string> bullet = std::nullopt, std::string align = "left");

// The blocks of a section's text (already cut at the next object's mark).
std::vector<note::Block> read_text_section(std::string_view section, const Palette& palette);

} // namespace tn::md_import
