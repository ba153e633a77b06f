#pragma once

// The built-in export of notes: the native PDF writer, the single-note
// dispatch by format, the merged export and the saving of a PDF document.

#include "records/note/document.h"
#include "records/result.h"
#include "src/export/draw_page.h"
#include "src/export/pdf/pdf_document.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tn::exporting {

struct ExportOptions {
    std::string format;
    std::optional<std::string> title_header;
    bool page_numbers = false;
    bool export_date = false;
    bool geometry_block = false;
};

// A note read whole: its document and its media by key.
struct NoteContents {
    note::NoteDocument document;
    MediaBytes media;
};

struct NoteExportEntry {
    const NoteContents* contents = nullptr;
    std::string title;
    std::optional<std::string> title_header;
};

// Runs after the new file's bytes are safely on disk beside the destination
// and before they replace it; an error keeps the destination as it was.
using BeforeReplace = std::function<Result<void>()>;

// The whole document in memory: every note paginated and drawn, with title
// blocks, page numbers and dates as asked. The pages of PDF objects are
// rendered ahead in parallel; `cancelled` is asked between pages.
Result<pdf::PdfDocument> build_export_document(
    const std::vector<NoteExportEntry>& notes, bool page_numbers, bool export_date, const CancelCheck& cancelled);
pdf::PdfDocument build_export_document(const std::vector<NoteExportEntry>& notes, bool page_numbers, bool export_date);

// Writes the PDF to `dest`; "no notes to export" for an empty list.
Result<void> export_pdf(const std::vector<NoteExportEntry>& notes, const std::filesystem::path& dest, bool page_numbers,
    bool export_date, const BeforeReplace& before_replace = {}, const CancelCheck& cancelled = {});

// The one-note export by format: "pdf", or one of the Markdown names.
Result<void> export_note_file(const NoteContents& contents, const std::string& title, const std::filesystem::path& dest,
    const ExportOptions& options, const BeforeReplace& before_replace = {}, const CancelCheck& cancelled = {});

// Several notes into one file.
Result<void> export_merged(const std::vector<NoteExportEntry>& notes, const std::filesystem::path& dest,
    const ExportOptions& options, const BeforeReplace& before_replace = {}, const CancelCheck& cancelled = {});

// Serialises the document and writes it atomically, its folder created first.
Result<void> save_pdf_document(
    const pdf::PdfDocument& document, const std::filesystem::path& dest, const BeforeReplace& before_replace = {});
// The same for a document not needed afterwards: its pictures go as they are written.
Result<void> save_pdf_document(
    pdf::PdfDocument&& document, const std::filesystem::path& dest, const BeforeReplace& before_replace = {});

// The title block text of an entry: its header when given, else its title.
std::string title_block_text(const NoteExportEntry& entry);

// The Markdown names: "md", "ai", "md-ai", "ai.md".
bool is_markdown_format(const std::string& format);

} // namespace tn::exporting
