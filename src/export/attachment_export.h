#pragma once

// A note held in memory exported for a chat or an upload, and the PDF file
// test the attachment preparation uses.

#include "src/export/export_pdf.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tn::exporting {

// The built-in exporter with the title as header, page numbers on, no date
// and no geometry block; a failed export leaves no file and answers
// "Couldn't export this note.".
Result<void> export_note_for_attachment(const NoteContents& contents, const std::string& title,
    const std::filesystem::path& dest, const std::string& format);

// Ends in ".pdf", ASCII letters in any case.
bool is_pdf_name(std::string_view name);

} // namespace tn::exporting
