#pragma once

// The study summary ("Brief") as a PDF: a bold title and lightly marked-up
// body lines set in Helvetica on A4 pages, wrapped by character count, with
// "page / pages" at every foot.

#include "records/result.h"
#include "src/export/pdf/page_ops.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tn::exporting {

// Greek letters and common math symbols spelled out, the rest kept within
// WinAnsi (unmappable characters dropped), white space collapsed.
std::string tex_to_plain_text(std::string_view text);
// Greedy wrap by characters; never empty (no words give one empty line).
std::vector<std::string> wrap_words(std::string_view text, size_t width);

// Appends one line to the last page: colour, text section in Helvetica (bold
// when asked) at (x, y) mm. The page list must not be empty.
void write_summary_line(pdf::Rgb colour, std::vector<pdf::PageOps>& pages, std::string_view text, float size_pt,
    double x_mm, double y_mm, bool bold);

// The pages, laid out (used by build_summary_pdf and its tests).
std::vector<pdf::PageOps> layout_summary(std::string_view title, std::string_view body);
Result<void> build_summary_pdf(std::string_view title, std::string_view body, const std::filesystem::path& dest);

} // namespace tn::exporting
