// The Markdown export of Lecture (every kind of object a note holds, with
// the text that used to come back wrong: "$", "*", "|", "-->", bullets
// interrupted by plain paragraphs, a near-duplicate red) read back: every
// text, image and drawing returns with its id, place, size, stacking,
// item and blocks; only the fold, the PDF object and the file are gone.

#include "src/md_import/import_markdown.h"

#include "src/export/export_markdown.h"

#include "src/note/note_archive.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tn::md_import {
namespace {

namespace fs = std::filesystem;

// A run with only its text set, every style left at its default.
note::Run run(std::string text)
{
    return note::Run { .text = std::move(text) };
}

// The defaults (left aligned, no bullet, indent 0) match what the import yields for a plain
// paragraph.
note::Paragraph paragraph(std::vector<note::Run> runs, std::optional<std::string> bullet = std::nullopt,
    std::string align = "left", uint8_t indent = 0)
{
    note::Paragraph p;
    p.runs = std::move(runs);
    p.bullet = std::move(bullet);
    p.align = std::move(align);
    p.indent = indent;
    return p;
}

note::TableCell cell(std::string text)
{
    note::TableCell c;
    c.blocks.push_back(paragraph({ run(std::move(text)) }));
    return c;
}

// d1 and d2 share this two-point stroke, so only their ids and places tell them apart.
note::Stroke red_stroke()
{
    note::Stroke stroke;
    stroke.points = { { 0, 0 }, { 50, 0 } };
    stroke.width = 2;
    stroke.color = "#c0392b";
    return stroke;
}

// The note the fixture Lecture.md was exported from.
std::vector<note::CanvasObject> lecture_objects(const std::string& picture_key)
{
    // One run combines a font, a fractional size and the palette red, to check that all three come
    // back.
    note::Run serif = run("Serif");
    serif.font = "Georgia";
    serif.size = 10.5;
    serif.color = "#c0392b";
    // #d03a2c is close to #c0392b but must come back as its own value, not snapped to the palette
    // red.
    note::Run near_red = run("near red");
    near_red.color = "#d03a2c";
    note::Run marked = run("marked");
    marked.hl = "#fff59d";
    note::Run math = run("x^2");
    math.math = true;
    note::Run strong = run("Strong");
    strong.b = strong.i = true;

    note::TableBlock table;
    table.col_widths = { 120, 120 };
    table.rows.resize(2);
    // "a|b" puts the table's column separator inside a cell's text.
    table.rows[0].cells = { cell("a|b"), cell("c") };
    table.rows[1].cells = { cell("d"), cell("e") };

    note::TextObject t1;
    t1.id = "t1", t1.x = 40, t1.y = 40, t1.z = 1, t1.width = 400;
    // A plain paragraph interrupts the decimal bullets "first" and "second", and both must stay
    // bulleted. "nested" checks indent 1, and the first paragraph holds the comment closer "-->".
    t1.blocks = { paragraph({ run("Input --> Output") }), paragraph({ run("first") }, "decimal"),
        paragraph({ run("between "), strong }), paragraph({ run("second") }, "decimal"),
        paragraph({ run("Centred line") }, std::nullopt, "center"),
        paragraph({ serif, run(" and "), near_red, run(" "), marked, run(" "), math, run(" costs $5 or $6, 2*3") }),
        paragraph({ run("nested") }, "decimal", "left", 1), table };

    note::ImageObject i1;
    i1.id = "i1", i1.x = 500, i1.y = 40, i1.z = 2, i1.width = 100, i1.height = 50, i1.media = picture_key;

    note::DrawingObject d1 { .id = "d1", .x = 40, .y = 400, .z = 3, .item = red_stroke() };
    note::DrawingObject d2 { .id = "d2", .x = 40, .y = 412, .z = 4, .item = red_stroke() };
    note::Shape rect { .shape = "rect", .w = 80, .h = 40, .width = 2, .color = "#c0392b" };
    note::DrawingObject d3 { .id = "d3", .x = 200, .y = 400, .z = 5, .item = rect };
    note::Arrow arrow;
    arrow.tail = { 440, 60 }, arrow.head = { 500, 60 }, arrow.c1 = { 460, 60 }, arrow.c2 = { 480, 60 };
    arrow.width = 2, arrow.color = "#000000";
    // The arrow's position fields keep their defaults; its place comes from the tail, head and
    // control points.
    note::DrawingObject a1 { .id = "a1", .z = 6, .item = arrow };
    return { t1, i1, d1, d2, d3, a1 };
}

std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(MarkdownRoundTrip, LectureComesBackWhole)
{
    testing::TempFolder dest;
    // The "back" subfolder does not exist yet, and the import creates it.
    auto result = import_markdown(fs::path(TN_MARKDOWN_FIXTURES) / "Lecture.md", dest.path() / "back");
    ASSERT_TRUE(result.is_ok()) << result.error().text();
    EXPECT_EQ(result->path, (dest.path() / "back" / "Lecture.note").string());
    // The PDF warning comes before the file warning.
    EXPECT_EQ(result->warnings,
        (std::vector<std::string> { "PDF objects were not imported because Markdown does not contain the file: p1",
            "Attached files were not imported because Markdown does not contain them: f1" }));

    auto back = note::read_note_bounded(result->path);
    ASSERT_TRUE(back.is_ok()) << back.error().chain_text();
    const auto& objects = back->document.canvas.objects.readable;
    ASSERT_EQ(back->document.canvas.objects.unreadable.size(), 0u);

    // Index 1 is i1, following the order in lecture_objects.
    const auto& image = std::get<note::ImageObject>(objects.at(1));
    EXPECT_EQ(back->media.at(image.media), read_bytes(fs::path(TN_MARKDOWN_FIXTURES) / "pixel.png"));
    EXPECT_EQ(image.media.substr(image.media.size() - 4), ".png");

    // Building the expectation with the imported key lets whole-object equality cover every other
    // field.
    auto expected = lecture_objects(image.media);
    ASSERT_EQ(objects.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(objects[i], expected[i]) << "object " << i;
    // Lecture.md's header carries a date alone, so created comes back at midnight UTC.
    EXPECT_EQ(note::format_timestamp(back->document.meta.created), "2025-03-07T00:00:00Z");
}

// The same note exported by the Markdown writer, with a fold, a PDF object
// and an attached file besides, then imported.
TEST(MarkdownRoundTrip, ExportThenImport)
{
    testing::TempFolder folder;
    std::string picture = read_bytes(fs::path(TN_MARKDOWN_FIXTURES) / "pixel.png");
    std::string picture_key = "media/0123456789abcdef.png";
    exporting::NoteContents lecture;
    lecture.document = note::new_note_document().document;
    // The timestamp is checked first, so value() on the next line is never reached on a failed
    // parse.
    ASSERT_TRUE(note::parse_timestamp("2025-03-07T09:15:02Z").is_ok());
    lecture.document.meta.created = note::parse_timestamp("2025-03-07T09:15:02Z").value();
    lecture.document.canvas.objects.readable = lecture_objects(picture_key);
    note::GroupObject fold;
    fold.id = "g1", fold.x = 40, fold.y = 600, fold.z = 7, fold.width = 200, fold.collapsed = true;
    note::PdfObject pdf;
    pdf.id = "p1", pdf.x = 40, pdf.y = 700, pdf.z = 8, pdf.media = "media/1111111111111111.pdf";
    pdf.pages = { 1 }, pdf.aspects = { 1.294 }, pdf.layout = "vertical", pdf.page_width = 200;
    note::FileObject file;
    file.id = "f1", file.x = 300, file.y = 700, file.z = 9, file.media = "media/2222222222222222.txt";
    file.name = "notes.txt", file.size = 12, file.width = 200, file.height = 60;
    // The fold, the PDF and the file come after the six lecture objects, with z from 7 to 9. The
    // import drops all three, but only the PDF and the file are warned about.
    lecture.document.canvas.objects.readable.insert(
        lecture.document.canvas.objects.readable.end(), { fold, pdf, file });
    lecture.media[picture_key] = picture;

    exporting::ExportOptions options;
    options.format = "md";
    // The geometry block carries positions, drawings and pixels. Without it, objects would stack
    // from 48 and drawings would be dropped, as markdown_note_test shows.
    options.geometry_block = true;
    auto text = exporting::export_markdown(lecture, "Lecture", options);
    ASSERT_TRUE(text.is_ok()) << text.error().text();
    fs::path markdown = folder.path() / "Lecture.md";
    // Binary mode writes the exported bytes unchanged, so the import reads exactly what the
    // exporter produced.
    std::ofstream(markdown, std::ios::binary) << *text;

    auto result = import_markdown(markdown, folder.path() / "back");
    ASSERT_TRUE(result.is_ok()) << result.error().text();
    EXPECT_EQ(result->path, (folder.path() / "back" / "Lecture.note").string());
    EXPECT_EQ(result->warnings,
        (std::vector<std::string> { "PDF objects were not imported because Markdown does not contain the file: p1",
            "Attached files were not imported because Markdown does not contain them: f1" }));
    auto back = note::read_note_bounded(result->path);
    ASSERT_TRUE(back.is_ok()) << back.error().chain_text();
    const auto& objects = back->document.canvas.objects.readable;
    // The exported text is printed on failure, so a mismatch can be traced to the Markdown.
    ASSERT_EQ(objects.size(), 6u) << *text;
    const auto& image = std::get<note::ImageObject>(objects.at(1));
    EXPECT_EQ(back->media.at(image.media), picture);
    auto expected = lecture_objects(image.media);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(objects[i], expected[i]) << "object " << i << " of\n" << *text;
}

// Each paragraph as "indent:[run|run]", table cells as "{paragraph/paragraph}".
std::string shown(const std::vector<note::Block>& blocks)
{
    // Only Paragraph and TableBlock are handled; std::get throws for any other block kind.
    std::string out;
    auto paragraph = [&](const note::Paragraph& p) {
        out += std::to_string(p.indent) + ":[";
        for (const note::Run& r : p.runs)
            out += r.text + "|";
        out += "]";
    };
    for (const note::Block& block : blocks) {
        if (const auto* p = std::get_if<note::Paragraph>(&block)) {
            paragraph(*p);
        } else {
            for (const note::TableRow& row : std::get<note::TableBlock>(block).rows)
                for (const note::TableCell& cell : row.cells) {
                    out += "{";
                    for (const note::Paragraph& p : cell.blocks)
                        paragraph(p), out += "/";
                    out += "}";
                }
        }
        out += "\n";
    }
    return out;
}

// Text whose own spaces or line feeds look like Markdown structure comes
// back as it left: leading spaces are no indent, and a line feed inside a
// cell's run is no new cell paragraph.
TEST(MarkdownRoundTrip, LeadingSpacesAndCellLineFeedsStayText)
{
    testing::TempFolder folder;
    // The leading spaces sit inside a bold run, so they belong to the text, not to the indent.
    note::Run bold = run("  bold start");
    bold.b = true;
    // The cell's first paragraph has a line feed, and a second paragraph follows; both must
    // survive as written.
    note::TableCell two_paragraphs = cell("first\nline");
    two_paragraphs.blocks.push_back(paragraph({ run("second") }));
    note::TableBlock table;
    table.col_widths = { 120, 120 };
    table.rows.resize(1);
    table.rows[0].cells = { two_paragraphs, cell("x\ny\nz") };
    note::TextObject text;
    text.id = "t1", text.x = 40, text.y = 40, text.z = 1, text.width = 400;
    // Three and four leading spaces must stay text (only the four-space paragraph has indent 1),
    // and " - not a bullet" must not become a bullet.
    text.blocks
        = { paragraph({ run("   three spaces") }), paragraph({ run("    four, indented") }, std::nullopt, "left", 1),
              paragraph({ bold }), paragraph({ run(" - not a bullet") }), table };

    exporting::NoteContents contents;
    contents.document = note::new_note_document().document;
    contents.document.canvas.objects.readable = { text };
    exporting::ExportOptions options;
    options.format = "md";
    options.geometry_block = true;
    auto markdown = exporting::export_markdown(contents, "Spaces", options);
    ASSERT_TRUE(markdown.is_ok()) << markdown.error().text();
    fs::path path = folder.path() / "Spaces.md";
    std::ofstream(path, std::ios::binary) << *markdown;

    auto result = import_markdown(path, folder.path() / "back");
    ASSERT_TRUE(result.is_ok()) << result.error().text();
    auto back = note::read_note_bounded(result->path);
    ASSERT_TRUE(back.is_ok()) << back.error().chain_text();
    const auto& objects = back->document.canvas.objects.readable;
    ASSERT_EQ(objects.size(), 1u) << *markdown;
    // shown is compared first for a readable diff; the next line then checks styles and every
    // other field.
    EXPECT_EQ(shown(std::get<note::TextObject>(objects[0]).blocks), shown(text.blocks)) << *markdown;
    EXPECT_EQ(std::get<note::TextObject>(objects[0]).blocks, text.blocks);
}

} // namespace
} // namespace tn::md_import
