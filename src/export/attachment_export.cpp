/*
 * Exports an in-memory note for an attachment through the general file exporter, deleting any
 * partial output on failure, and tests file names for a PDF extension.
 */
#include "src/export/attachment_export.h"

#include "records/text/ascii.h"

namespace tn::exporting {

Result<void> export_note_for_attachment(const NoteContents& contents, const std::string& title,
    const std::filesystem::path& dest, const std::string& format)
{
    ExportOptions options { format, title, true, false, false };
    if (export_note_file(contents, title, dest, options).is_ok())
        return {};
    // The error_code overload keeps a failed or needless removal from throwing.
    std::error_code ignored;
    std::filesystem::remove(dest, ignored);
    return Error("Couldn't export this note.");
}

bool is_pdf_name(std::string_view name)
{
    return name.size() >= 4 && text::ascii_lower(name.substr(name.size() - 4)) == ".pdf";
}

} // namespace tn::exporting
