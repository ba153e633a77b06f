// The PDF writer: a file qpdf accepts, the objects it promises, and golden
// page operation lists of the fixture notes. Run with TN_REBASELINE=1 to
// rewrite the golden files on purpose after a deliberate drawing change.

#include "src/atomic/atomic_write.h"
#include "src/export/export_pdf.h"
#include "src/export/pdf/pdf_document.h"
#include "src/platform/installed.h"
#include "src/platform/system_fonts.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tn::exporting {
namespace {

// Fixture notes are read from sources/<name>/note.json below this folder, and golden lists from
// golden/<name>.ops.
const std::filesystem::path fixtures = TN_EXPORT_FIXTURES;

// Read in binary so golden bytes compare exactly; a file that cannot be opened yields an empty
// string, which then fails the comparison instead of stopping the run.
std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A note that fails to parse records a failure naming the fixture, but the test goes on and
// release_value is still called.
NoteContents fixture_note(const std::string& name)
{
    auto document = note::read_note_document(read_text(fixtures / "sources" / name / "note.json"));
    EXPECT_TRUE(document.is_ok()) << name;
    return NoteContents { document.release_value(), {} };
}

// The golden format: for each page, a line "page <width> x <height>" in pdf_number form, followed
// by that page's content stream.
std::string pages_text(const pdf::PdfDocument& document)
{
    std::string out;
    for (const pdf::FinishedPage& page : document.pages())
        out += "page " + pdf::pdf_number(page.width_pt) + " x " + pdf::pdf_number(page.height_pt) + "\n"
            + pdf::content_stream(page.ops);
    return out;
}

// The shell's exit status is returned as is; zero means qpdf ran and its check passed, and the
// quotes keep paths with spaces whole.
int qpdf_check(const std::filesystem::path& file)
{
    std::string command = "qpdf --check '" + file.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str());
}

TEST(PdfDocument, WritesWhatQpdfAccepts)
{
    tn::testing::TempFolder folder;
    // The title holds a character outside WinAnsi and one outside the Basic Multilingual Plane, so
    // the /Title check below needs UTF-16BE with a surrogate pair.
    pdf::PdfDocument document("Ő 🙂 title");
    std::string multiply = document.multiply_state();
    // The byte counts are width × height × 3 (2 × 1 × 3 = 6, 1 × 1 × 3 = 3); only the second
    // picture fills the extra one-byte field, and the single /SMask check below expects only it to
    // get a soft mask.
    uint32_t opaque = document.add_image({ 2, 1, std::string(6, '\x10'), {} });
    uint32_t clear = document.add_image({ 1, 1, std::string(3, '\x20'), std::string(1, '\x80') });
    // The size is in millimetres: 210 × 72 / 25.4 = 595.2756 and 297 × 72 / 25.4 = 841.8898
    // points, the MediaBox looked for below.
    pdf::PageOps page { {}, multiply, 210, 297 };
    // The ops mix state, blend, colour, path, text, picture and clip operators, and the text holds
    // parentheses, a backslash and a byte above 127 so that escaping is exercised.
    page.ops = { pdf::SaveState {}, pdf::UseGState { multiply }, pdf::FillColour { { 1, 0, 0 } },
        pdf::FillPath { { { { 0, 0 }, { 10, 0 }, { 10, 10 } } } }, pdf::RestoreState {},
        pdf::Text { 10, 10, 5, 12, "(a) \\ \x80" }, pdf::PaintImage { opaque, 0, 0, 10, 5 },
        pdf::PaintImage { clear, 20, 0, 5, 5 }, pdf::ClipPath { { { 0, 0 }, { 1, 0 }, { 1, 1 } } } };
    document.add_page(page);
    std::string bytes = document.serialise();
    ASSERT_TRUE(atomic::write_file_atomic(folder / "a.pdf", bytes, atomic::Backup::No).is_ok());
    EXPECT_EQ(qpdf_check(folder / "a.pdf"), 0);

    EXPECT_NE(bytes.find("/Title <FEFF01500020D83DDE420020007400690074006C0065>"), std::string::npos)
        << "title in UTF-16BE with a surrogate pair";
    EXPECT_NE(bytes.find("/BM /Multiply"), std::string::npos);
    EXPECT_NE(bytes.find("/BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding"), std::string::npos);
    EXPECT_EQ(bytes.find("/FontFile"), std::string::npos);
    // Exactly one soft mask: only the picture with transparency carries one.
    size_t first = bytes.find("/SMask");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(bytes.find("/SMask", first + 1), std::string::npos);
    EXPECT_NE(
        bytes.find("/MediaBox [0 0 595.2756 841.8898] /TrimBox [0 0 595.2756 841.8898] /CropBox"), std::string::npos);
    // No number in the file may be written with an exponent.
    EXPECT_EQ(bytes.find("e+"), std::string::npos);
    EXPECT_EQ(bytes.find("e-0"), std::string::npos);
    // ops[5] is the Text op: parentheses and the backslash gain a backslash, while the byte 0x80
    // passes through unchanged.
    EXPECT_EQ(pdf::op_text(page.ops[5]), "BT 10 10 Td /F5 12 Tf (\\(a\\) \\\\ \x80) Tj ET");
}

TEST(ExportPdf, GoldenPages)
{
    // Any other value, or none, compares against the golden files.
    bool rebaseline = std::getenv("TN_REBASELINE") && std::string(std::getenv("TN_REBASELINE")) == "1";
    for (const char* name : { "Week 1", "Red", "Two", "Three", "Empty" }) {
        NoteContents note = fixture_note(name);
        pdf::PdfDocument document
            = build_export_document({ NoteExportEntry { &note, name, std::nullopt } }, true, false);
        std::string actual = pages_text(document);
        std::filesystem::path golden = fixtures / "golden" / (std::string(name) + ".ops");
        // Rebaselining writes each golden file and skips the comparison entirely for that run.
        if (rebaseline) {
            std::filesystem::create_directories(golden.parent_path());
            std::ofstream(golden, std::ios::binary) << actual;
            continue;
        }
        EXPECT_EQ(actual, read_text(golden)) << name << " (rerun with TN_REBASELINE=1 after a deliberate change)";
    }
}

// A computer without any font beyond the standard faces.
class NoFonts final : public platform::SystemFonts {
public:
    // No character gets a face, leaving only the standard faces.
    std::optional<platform::FontFace> face_for(char32_t, const platform::FontWish&) const override
    {
        return std::nullopt;
    }
};

TEST(ExportPdf, TitleBlockRules)
{
    // With NoFonts installed the emoji in the last header has no face, which is why it comes out
    // as "?".
    platform::ScopedInstall<platform::SystemFonts> fonts(std::make_shared<NoFonts>());
    NoteContents note = fixture_note("Week 1");
    auto titles = [&](std::optional<std::string> header) {
        pdf::PdfDocument document
            = build_export_document({ NoteExportEntry { &note, "Week 1", header } }, false, false);
        std::vector<std::string> texts;
        // Only text on the first page at face 5 and size 15 counts as the title block.
        for (const pdf::Op& op : document.pages()[0].ops) {
            if (const auto* text = std::get_if<pdf::Text>(&op); text && text->face == 5 && text->size == 15)
                texts.push_back(text->winansi);
        }
        return texts;
    };
    // No header falls back to the note's name, an empty header draws no title, and a given header
    // is turned into WinAnsi bytes.
    EXPECT_EQ(titles(std::nullopt), (std::vector<std::string> { "Week 1" }));
    EXPECT_EQ(titles(""), (std::vector<std::string> {}));
    EXPECT_EQ(titles("Ő 🙂"), (std::vector<std::string> { "\xD6 ?" }));
}

TEST(ExportPdf, MergedNumbersRunThroughAndSheetsFollowEachNote)
{
    NoteContents two = fixture_note("Two"), three = fixture_note("Three");
    tn::testing::TempFolder folder;
    ExportOptions options { "pdf", std::nullopt, true, false, false };
    ASSERT_TRUE(
        export_merged({ { &two, "Two", std::nullopt }, { &three, "Three", "Lecture" } }, folder / "m.pdf", options)
            .is_ok());
    EXPECT_EQ(qpdf_check(folder / "m.pdf"), 0);
    pdf::PdfDocument document
        = build_export_document({ { &two, "Two", "Two" }, { &three, "Three", "Lecture" } }, true, false);
    // The two notes give five pages; the last is wider than tall, and "(5 / 5)" shows the page
    // numbers run across both notes instead of restarting.
    ASSERT_EQ(document.pages().size(), 5u);
    EXPECT_GT(document.pages()[4].width_pt, document.pages()[4].height_pt);
    std::string all = pages_text(document);
    EXPECT_NE(all.find("(5 / 5)"), std::string::npos);
    EXPECT_NE(all.find("(Lecture)"), std::string::npos);

    // An empty list is refused, an unknown format is refused even with three notes, and "PDF" in
    // capitals is refused too, so the format must match exactly; that last call writes no file.
    EXPECT_EQ(export_merged({}, folder / "x.pdf", options).error().text(), "no notes to export");
    ExportOptions docx { "docx", std::nullopt, false, false, false };
    EXPECT_EQ(
        export_merged({ { &two, "a", {} }, { &two, "b", {} }, { &two, "c", {} } }, folder / "x", docx).error().text(),
        "unknown format docx");
    EXPECT_EQ(export_note_file(two, "Two", folder / "y.pdf", { "PDF", {}, false, false, false }).error().text(),
        "unknown format PDF");
    EXPECT_FALSE(std::filesystem::exists(folder / "y.pdf"));
}

TEST(ExportPdf, BeforeReplaceKeepsTheEarlierFile)
{
    tn::testing::TempFolder folder;
    std::filesystem::path dest = folder / "keep.pdf";
    ASSERT_TRUE(atomic::write_file_atomic(dest, "earlier bytes", atomic::Backup::No).is_ok());
    NoteContents note = fixture_note("Red");
    // The callback's error comes back unchanged, the earlier file keeps its bytes, and the folder
    // holds only that file, so no temporary is left behind.
    auto refused = export_pdf({ { &note, "Red", std::nullopt } }, dest, true, false,
        []() -> Result<void> { return Error("Export cancelled"); });
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().text(), "Export cancelled");
    EXPECT_EQ(read_text(dest), "earlier bytes");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary left";
}

TEST(ExportPdf, UnwritableDestinationNamesIt)
{
    tn::testing::TempFolder folder;
    std::filesystem::path blocker = folder / "file";
    ASSERT_TRUE(atomic::write_file_atomic(blocker, "x", atomic::Backup::No).is_ok());
    NoteContents note = fixture_note("Empty");
    // "file" is a regular file, so no folder can be made under it, and the error carries the
    // system's "Not a directory" text.
    auto failed = export_pdf({ { &note, "Empty", std::nullopt } }, blocker / "sub" / "a.pdf", false, false);
    ASSERT_TRUE(failed.is_error());
    EXPECT_NE(failed.error().text().find("Not a directory"), std::string::npos) << failed.error().text();
}

} // namespace
} // namespace tn::exporting
