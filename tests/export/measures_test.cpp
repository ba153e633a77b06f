// Pure measures: sizes, widths, raster widths, faces and the WinAnsi mapping.

#include "src/export/measures.h"
#include "src/export/pdf/page_ops.h"

#include <gtest/gtest.h>

namespace tn::exporting {
namespace {

// The cases pin the rounding: kilobytes are whole and megabytes and gigabytes keep one decimal,
// 1536 and 2560 bytes (1.5 and 2.5 KB) both read "2 KB", and 1048575 bytes, one short of a
// megabyte, still reads "1024 KB".
TEST(FileSize, RoundsPerUnit)
{
    const std::pair<uint64_t, const char*> cases[]
        = { { 0, "0 B" }, { 1023, "1023 B" }, { 1024, "1 KB" }, { 1536, "2 KB" }, { 2560, "2 KB" },
              { 1048575, "1024 KB" }, { 1572864, "1.5 MB" }, { 1073741823, "1024.0 MB" }, { 3221225472ull, "3.0 GB" } };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(format_file_size(bytes), text) << bytes;
}

TEST(TextWidth, ByFamily)
{
    // Each width is the size × 4/3 × a share: 12 × 4/3 = 16, so 15.36 is 16 × 0.96 for the two
    // Sans letters and 19.2 below is 16 × 1.2 for the two Mono ones.
    EXPECT_DOUBLE_EQ(text_width("Hi", FontClass::Sans, 12), 15.36);
    EXPECT_DOUBLE_EQ(text_width("Hi", FontClass::Mono, 12), 19.2);
    EXPECT_DOUBLE_EQ(text_width("", FontClass::Serif, 12), 0);
    // One non-ASCII character counts once, not per byte.
    EXPECT_DOUBLE_EQ(text_width("\xC3\xA9", FontClass::Sans, 3), 3 * 0.52 * 4 / 3);
}

// 500.7 gives 1001, which is 1001.4 cut down, with 160 and 1600 as floor and ceiling; the area
// width keeps the 160 floor but caps at 4096, which 50 × 100 = 5000 reaches.
TEST(RasterWidth, ClampsAndTruncates)
{
    EXPECT_EQ(pdf_raster_width(10, 1), 160u);
    EXPECT_EQ(pdf_raster_width(1000, 1), 1600u);
    EXPECT_EQ(pdf_raster_width(500.7, 1), 1001u);
    EXPECT_EQ(area_raster_width(5000, 1), 4096u);
    EXPECT_EQ(area_raster_width(100, 1), 160u);
    EXPECT_EQ(area_raster_width(50, 100), 4096u);
}

TEST(BuiltinFont, SubstringsIgnoringCase)
{
    // The match is by substring with case ignored, so "MONOTYPE CORSIVA" is Mono and "Sans Serif"
    // is Serif; no family and an empty one both give Sans.
    const std::pair<std::optional<std::string>, FontClass> cases[] = { { std::nullopt, FontClass::Sans },
        { "JetBrains Mono", FontClass::Mono }, { "Times New Roman", FontClass::Serif },
        { "MONOTYPE CORSIVA", FontClass::Mono }, { "Sans Serif", FontClass::Serif }, { "Bookman", FontClass::Serif },
        { "Segoe UI", FontClass::Sans }, { "", FontClass::Sans } };
    for (const auto& [family, expected] : cases)
        EXPECT_EQ(builtin_font_for(family), expected) << family.value_or("(none)");
    EXPECT_EQ(face_for(FontClass::Sans, true, true), 7);
    EXPECT_EQ(face_for(FontClass::Serif, false, true), 2);
    EXPECT_EQ(face_for(FontClass::Mono, true, false), 10);
    EXPECT_EQ(face_for(FontClass::Mono, false, true), 9);
}

TEST(WinAnsi, MapsOrReplaces)
{
    EXPECT_EQ(winansi_text("é€ üß–"), "é€ üß–");
    EXPECT_EQ(winansi_text("ő Ő ű Ű"), "ö Ö ü Ü");
    EXPECT_EQ(winansi_text("a\u2212b \u2219 \u22C5 \u223C \u2248"), "a-b · · ~ ~");
    EXPECT_EQ(winansi_text("→ 🙂 a\tb\n"), "? ? a?b?");
    // The bytes the text operator shows are Windows-1252.
    EXPECT_EQ(winansi_bytes("€Ő é"), std::string("\x80\xD6 \xE9"));
}

TEST(PdfNumber, FixedNotationOnly)
{
    // At most four decimals are kept (595.2756652… prints 595.2757), trailing zeros and the point
    // go, 1e12 has no exponent, and a tiny negative prints "0", not "-0".
    const std::pair<double, const char*> cases[] = { { 0, "0" }, { -0.00001, "0" }, { 1e-7, "0" }, { 12.5, "12.5" },
        { 595.2756652832031, "595.2757" }, { 1e12, "1000000000000" }, { -3.10, "-3.1" }, { 2.0, "2" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(pdf::pdf_number(value), text) << value;
}

} // namespace
} // namespace tn::exporting
