#include "src/export/attachment_export.h"

namespace tn::exporting {

Result<void> export_note_for_attachment(const NoteContents& contents, const std::string& title,
    const std::filesystem::path& dest, const std::string& format)
{
    ExportOptions options { format, title, true, false, false };
    if (export_note_file(contents, title, dest, options).is_ok())
        return {};
    std::error_code ignored;
    std::filesystem::remove(dest, ignored);
    return Error("Couldn't export this note.");
}

bool is_pdf_name(std::string_view name)
{
    if (name.size() < 4)
        return false;
    std::string_view tail = name.substr(name.size() - 4);
    const char* pdf = ".pdf";
    for (size_t i = 0; i < 4; ++i) {
        char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
        if (c != pdf[i])
            return false;
    }
    return true;
}

} // namespace tn::exporting
