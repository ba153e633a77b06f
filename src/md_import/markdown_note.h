#pragma once

// Markdown text to a new note. Text carrying the export's "<!--tn:" marks is
// rebuilt object by object; any other text becomes one text window holding
// it unchanged.

#include "records/note/document.h"
#include "records/result.h"
#include "src/md_import/geometry_readback.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tn::md_import {

struct ImportedNote {
    note::NoteDocument document;
    MediaMap media;
    // What could not be carried over, each kind at most once.
    std::vector<std::string> warnings;
    // The header's note name, trimmed, when it gave one.
    std::optional<std::string> title;
};

inline constexpr std::string_view no_header_text
    = "This Markdown file has Tessarine marks but no header, so it was not imported.";

// Fails only for marks without a header mark.
Result<ImportedNote> parse_markdown_note(std::string_view text);

} // namespace tn::md_import
