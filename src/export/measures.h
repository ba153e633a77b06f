#pragma once

// Small pure measures the export writers share: file sizes, estimated text
// widths in the three standard families, raster widths of PDF pages, the
// choice of a standard face, and keeping text inside the standard fonts'
// WinAnsi character set.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tn::exporting {

enum class FontClass { Sans = 0, Serif = 1, Mono = 2 };

// "1023 B", "2 KB", "1.5 MB", "3.0 GB" (halves round to even).
std::string format_file_size(uint64_t bytes);

// Estimated width in pixels of `text` at `size` pt.
double text_width(std::string_view text, FontClass family, double size);

// Raster widths of a PDF page w canvas pixels wide at a scale.
uint32_t pdf_raster_width(double width, double scale);
uint32_t area_raster_width(double width, double scale);

FontClass builtin_font_for(const std::optional<std::string>& family);
// Standard face index for a family and its bold and italic flags.
int face_for(FontClass family, bool bold, bool italic);

// The character to print for c, or nothing when the standard fonts lack it.
std::optional<char32_t> winansi_char(char32_t c);
// Every character mapped, "?" for one without a mapping; UTF-8 in and out.
std::string winansi_text(std::string_view utf8);
// The same mapping, as the WinAnsi (Windows-1252) bytes a text operator shows.
std::string winansi_bytes(std::string_view utf8);

} // namespace tn::exporting
