// The Markdown export: exact texts of small fixture notes, the geometry
// block, and tables of cases for relations, sketches, colour words, escapes
// and bullets. Run with TN_REBASELINE=1 to rewrite the golden Markdown after
// a deliberate format change, then review the diff.

#include "export_fixture.h"
#include "records/text/named_colours.h"
#include "src/atomic/atomic_write.h"
#include "src/export/export_markdown.h"
#include "src/export/geometry_block.h"
#include "src/export/markdown_runs.h"
#include "src/export/reading_order.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tn::exporting {
namespace {

using testing::document_from;
using testing::object_from;

// Root of the Markdown fixtures, set by the TN_MARKDOWN_FIXTURES build definition; notes are read
// from sources/<name> and the golden text from golden/.
const std::filesystem::path fixtures = TN_MARKDOWN_FIXTURES;

// Reads the whole file in binary mode, so the golden comparison is byte-exact and line endings are
// not translated. A file that cannot be opened reads as an empty string.
std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A fixture note read from its source folder: note.json and media/*.
NoteContents fixture_note(const std::string& name)
{
    // A source folder holds note.json and may hold a media folder.
    std::filesystem::path folder = fixtures / "sources" / name;
    auto document = note::read_note_document(read_text(folder / "note.json"));
    EXPECT_TRUE(document.is_ok()) << name;
    NoteContents contents { document.release_value(), {} };
    if (std::filesystem::is_directory(folder / "media")) {
        for (const auto& entry : std::filesystem::directory_iterator(folder / "media"))
            contents.media["media/" + entry.path().filename().string()] = read_text(entry.path());
    }
    return contents;
}

// The option fields are the format, the optional header, two flags left false, and the geometry
// switch. On failure this records a test failure and returns an empty string, so the caller's
// comparison fails with a readable diff instead of crashing.
std::string markdown_of(const NoteContents& note, const std::string& name, bool geometry = false,
    std::optional<std::string> header = std::nullopt)
{
    auto text = export_markdown(note, name, { "md", std::move(header), false, false, geometry });
    EXPECT_TRUE(text.is_ok());
    return text.is_ok() ? text.value() : std::string();
}

// Wraps a comma-separated list of object JSON in a note document with no media. Any media key the
// objects name is therefore missing at export.
NoteContents note_of(const std::string& objects)
{
    return { document_from(objects), {} };
}

// The part after the doc mark (and palette, when there is one).
std::string body_of(const std::string& markdown)
{
    // The first "<!--tn:text" mark starts the body. With no such mark, the whole text is returned.
    // Callers then drop everything up to the first newline, which removes the mark line itself.
    size_t at = markdown.find("<!--tn:text");
    return at == std::string::npos ? markdown : markdown.substr(at);
}

// extra is spliced in before "runs", so it must end with a comma. For example,
// paragraph_json(R"({"text":"x"})", R"("bullet":"disc",)") gives
// {"kind":"p","bullet":"disc","runs":[{"text":"x"}]}.
std::string paragraph_json(const std::string& runs, const std::string& extra = "")
{
    return R"({"kind":"p",)" + extra + R"("runs":[)" + runs + "]}";
}

// One text window with id t1 at the origin. Because of std::to_string, the width is written as,
// say, 300.000000.
std::string window_json(const std::string& blocks, double width = 300)
{
    return R"({"type":"text","id":"t1","x":0,"y":0,"z":0,"width":)" + std::to_string(width) + R"(,"blocks":[)" + blocks
        + "]}";
}

// m_folder is declared before m_local, so it is built first. m_local's initialiser reads it, and
// the cache folder the export writes to lands inside the temporary folder, which is removed with
// it.
class MarkdownExport : public ::testing::Test {
protected:
    tn::testing::TempFolder m_folder;
    // The PDF page texts are cached under the local data folder.
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder / "local").string() };
};

// The golden text shows a heading run in a span carrying its size, and dollar signs and asterisks
// escaped with backslashes.
TEST_F(MarkdownExport, WritesTheMarkedTextOfAShortNote)
{
    EXPECT_EQ(markdown_of(fixture_note("Week 1"), "Week 1"),
        "<!--tn:doc v=1 note=\"Week 1\" created=2025-03-07-->\n\n"
        "<!--tn:text id=t1 label=\"Intro\" role=heading rel=\"top-left\" size=medium-->\n"
        "<span ow=\"s:16\">**Intro**</span>\n\n"
        "alpha\n\n"
        "Costs \\$5 or \\$6, 2\\*3\n\n");
}

// Only the tail is compared. An empty window is written with empty=1, and the geometry block
// follows the last mark as a fenced tn-geo JSON line.
TEST_F(MarkdownExport, EndsWithTheGeometryBlockWhenAsked)
{
    std::string text = markdown_of(fixture_note("Blank"), "Blank", true);
    std::string tail
        = "<!--tn:text id=t1 rel=\"top-left\" size=medium empty=1-->\n\n"
          "<!--tn:geometry-->\n```tn-geo\n"
          R"({"v":1,"defaults":{"font":"Segoe UI","size":11.0},"objects":[{"empty":true,"id":"t1","w":320.0,"x":40.0,"y":60.0,"z":2}]})"
          "\n```\n";
    // Guards the substr below, which would throw if the text were shorter than the tail.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// A header is written after "# " with its own spaces kept. Quotes are dropped from the note name,
// and its "-->" becomes "--&gt;" so the doc mark cannot close early.
TEST_F(MarkdownExport, TitleHeaderAndNameQuotes)
{
    NoteContents empty = note_of("");
    EXPECT_EQ(markdown_of(empty, "A \"quoted\" --> name", false, "  Head  "),
        "#   Head  \n\n<!--tn:doc v=1 note=\"A quoted --&gt; name\" created=2026-01-05-->\n\n");
    // A header of spaces only writes no heading line. A header that looks like a doc mark gets a
    // backslash before its "!", so only the real mark follows the blank line.
    EXPECT_EQ(markdown_of(empty, "n", false, "   "), "<!--tn:doc v=1 note=\"n\" created=2026-01-05-->\n\n");
    // A header cannot smuggle in a second header mark.
    EXPECT_EQ(markdown_of(empty, "n", false, "<!--tn:doc v=1-->").substr(0, 24), "# <\\!--tn:doc v=1-->\n\n<!");
}

// The golden file holds the full output, geometry block included.
TEST_F(MarkdownExport, LectureMatchesItsGoldenText)
{
    // The round-trip fixture: every kind of object, Markdown-hostile text,
    // two reds, a sketch, an arrow between windows, a fold, a PDF and a file.
    std::string actual = markdown_of(fixture_note("Lecture"), "Lecture", true);
    std::filesystem::path golden = fixtures / "golden" / "Lecture.md";
    // Only the exact value "1" rebaselines. That run writes the file and returns without
    // comparing, so it always passes.
    if (std::getenv("TN_REBASELINE") && std::string(std::getenv("TN_REBASELINE")) == "1") {
        // Binary mode, so the file gets exactly the bytes that read_text will later compare.
        std::ofstream(golden, std::ios::binary) << actual;
        return;
    }
    // A missing golden file reads as empty and fails here, not with an error.
    EXPECT_EQ(actual, read_text(golden)) << "rerun with TN_REBASELINE=1 after a deliberate change";
}

// Each format alias is exported twice: merged into a folder that does not exist yet, and as a
// single note. Both results must match the plain "md" text.
TEST_F(MarkdownExport, FormatNamesWriteTheSameFileAndMergedNotesAreSeparated)
{
    NoteContents a = fixture_note("Week 1");
    NoteContents b = fixture_note("Blank");
    std::string a_text = markdown_of(a, "Week 1");
    std::string b_text = markdown_of(b, "Blank");
    std::vector<NoteExportEntry> notes { { &a, "Week 1", std::nullopt }, { &b, "Blank", std::nullopt } };
    std::vector<std::string> written;
    for (const char* format : { "md", "ai", "md-ai", "ai.md" }) {
        std::filesystem::path dest = m_folder / "deep" / "er" / (std::string(format) + ".md");
        ASSERT_TRUE(export_merged(notes, dest, { format, std::nullopt, false, false, false }).is_ok()) << format;
        written.push_back(read_text(dest));
        std::filesystem::path single = m_folder / "one" / (std::string(format) + ".md");
        // The two flags left false in markdown_of are true here, yet the single-note file must
        // equal the in-memory text.
        ASSERT_TRUE(export_note_file(a, "Week 1", single, { format, std::nullopt, true, true, false }).is_ok());
        EXPECT_EQ(read_text(single), a_text) << format;
    }
    // Merged notes are joined by a blank line, "---" and a blank line. For example, the text of a,
    // then "\n\n---\n\n", then the text of b.
    EXPECT_EQ(written[0], a_text + "\n\n---\n\n" + b_text);
    for (const std::string& text : written)
        EXPECT_EQ(text, written[0]);

    // An existing file whose contents must survive a refused export.
    std::filesystem::path kept = m_folder / "kept.md";
    ASSERT_TRUE(atomic::write_file_atomic(kept, "earlier", atomic::Backup::No).is_ok());
    // "docx" is not a known format. The error names it, and read_text below shows the earlier
    // bytes still in place.
    auto refused = export_merged(notes, kept, { "docx", std::nullopt, false, false, false });
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().text(), "unknown format docx");
    EXPECT_EQ(read_text(kept), "earlier");
}

// runs is the JSON inside the paragraph's runs array, extra is paragraph fields ending in a comma,
// and expected is the body after the window's mark line.
struct EscapeCase {
    const char* runs;
    const char* extra;
    const char* expected;
};

// Derives from MarkdownExport so every case gets the cache folder setting.
class MarkdownEscapes : public MarkdownExport, public ::testing::WithParamInterface<EscapeCase> { };

TEST_P(MarkdownEscapes, TextReadsBackAsWritten)
{
    std::string body
        = body_of(markdown_of(note_of(window_json(paragraph_json(GetParam().runs, GetParam().extra))), "n"));
    // If the body had no newline, npos + 1 would wrap to 0 and the whole body would be compared.
    size_t line = body.find("\n");
    EXPECT_EQ(body.substr(line + 1), GetParam().expected);
}

// In the cases, backslash, tilde, bar, "<" before a letter or "/" and the "!" of "<!--" are
// escaped, but "<" before a digit is not. A list item's own leading dash stays bare. Math runs
// ignore bold and keep their text raw inside dollars. Nested styles wrap from the span outward,
// down to bold-italic innermost. "#FF0000" is named red, and "auto" adds no span.
INSTANTIATE_TEST_SUITE_P(Cases, MarkdownEscapes,
    ::testing::Values(EscapeCase { R"({"text":"a\\b ~x~ |y| <b> </i> a<3 <!--tn:doc"})", "",
                          "a\\\\b \\~x\\~ \\|y\\| \\<b> \\<\\/i> a<3 <\\!--tn:doc\n\n" },
        EscapeCase { R"({"text":"- not a list"})", "", "\\- not a list\n\n" },
        EscapeCase { R"({"text":"- item"})", R"("bullet":"disc",)", "- - item\n\n" },
        EscapeCase { R"({"text":"one\ntwo","b":true})", "", "**one<br>two**\n\n" },
        EscapeCase { R"({"text":"x*y <!--tn:","math":true,"b":true})", "", "$x*y <\\!--tn:$\n\n" },
        EscapeCase { R"({"text":"x","b":true,"i":true,"s":true,"u":true,"sub":true,"sup":true,"hl":"#FFF59D"})", "",
            "<span ow=\"h:yellow\"><mark><sup><sub><u>~~***x***~~</u></sub></sup></mark></span>\n\n" },
        EscapeCase { R"({"text":"Hi","b":true,"color":"#FF0000"},{"text":" plain","color":"auto"})", "",
            "<span ow=\"c:red\">**Hi**</span> plain\n\n" },
        EscapeCase { R"({"text":"t","font":"Courier New","size":14,"color":"tomato"})", "",
            "<span ow=\"f:Courier New;s:14;c:tomato\">t</span>\n\n" },
        // Neighbouring emphasis stays apart; empty runs write no bare markers.
        EscapeCase { R"({"text":"a","i":true},{"text":"","b":true},{"text":"b","b":true},{"text":"c","s":true})", "",
            "*a*<span ow=\"\">**b**</span>~~c~~\n\n" },
        // Math that could not come back as math keeps its text on one line.
        EscapeCase { R"({"text":"x\ny$","math":true},{"text":"","math":true})", "", "\\$x<br>y\\$\\$\n\n" },
        EscapeCase {
            R"({"text":"indented"})", R"("indent":2,"align":"center",)", "<!--tn:align center-->\n    indented\n\n" }));

// A bullet value of "table" puts a one-cell table block in that place instead of a paragraph.
// Paragraph i carries the text "p<i>".
struct BulletCase {
    const char* name;
    std::vector<std::optional<std::string>> bullets; // per paragraph; nullopt for plain
    const char* expected;
};

class MarkdownBullets : public MarkdownExport, public ::testing::WithParamInterface<BulletCase> { };

TEST_P(MarkdownBullets, MarksWheneverTheImportWouldGiveAnotherBullet)
{
    std::string blocks;
    for (size_t i = 0; i < GetParam().bullets.size(); ++i) {
        const auto& bullet = GetParam().bullets[i];
        // Blocks after the first are separated by commas to form a JSON array.
        if (i)
            blocks += ",";
        // A table entry always holds one cell reading "c". Any other entry becomes a paragraph,
        // with a bullet field only when the entry has a value.
        blocks += bullet && *bullet == "table"
            ? R"({"kind":"table","col_widths":[120],"rows":[{"cells":[{"blocks":[{"runs":[{"text":"c"}]}]}]}]})"
            : paragraph_json(
                R"({"text":"p)" + std::to_string(i) + R"("})", bullet ? R"("bullet":")" + *bullet + R"(",)" : "");
    }
    std::string body = body_of(markdown_of(note_of(window_json(blocks)), "n"));
    EXPECT_EQ(body.substr(body.find("\n") + 1), GetParam().expected) << GetParam().name;
}

// A disc list needs no mark. Any other style, or a change of style, writes a tn:bullets mark. A
// plain paragraph or a table between items ends the list, so the next item is marked again. The
// names become case<index> because the readable names contain spaces.
INSTANTIATE_TEST_SUITE_P(Cases, MarkdownBullets,
    ::testing::Values(BulletCase { "disc needs no mark at first", { "disc", "disc" }, "- p0\n\n- p1\n\n" },
        BulletCase { "a plain line ends the list", { "decimal", std::nullopt, "decimal" },
            "<!--tn:bullets decimal-->\n- p0\n\np1\n\n<!--tn:bullets decimal-->\n- p2\n\n" },
        BulletCase { "disc after another style is marked", { "circle", "disc" },
            "<!--tn:bullets circle-->\n- p0\n\n<!--tn:bullets disc-->\n- p1\n\n" },
        BulletCase { "a table ends the list", { "square", "table", "square" },
            "<!--tn:bullets square-->\n- p0\n\n| c |\n| --- |\n\n<!--tn:bullets square-->\n- p2\n\n" }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The first cell's two paragraphs are joined by <br>, and its "|" is escaped. The separator has
// one "---" per column width, two here, even though the rows hold three cells and one cell. Rows
// are written as they stand, not padded.
TEST_F(MarkdownExport, TablesWriteEscapedCellsAndASeparatorPerColumnWidth)
{
    std::string table = R"({"kind":"table","col_widths":[100,100],"rows":[)"
                        R"({"cells":[{"blocks":[{"runs":[{"text":"a|b"}]},{"runs":[{"text":"2nd"}]}]},)"
                        R"({"blocks":[{"runs":[{"text":"c"}]}]},{"blocks":[{"runs":[{"text":"d"}]}]}]},)"
                        R"({"cells":[{"blocks":[{"runs":[{"text":"e","i":true}]}]}]}]})";
    std::string body = body_of(markdown_of(note_of(window_json(table)), "n"));
    EXPECT_EQ(body.substr(body.find("\n") + 1), "| a\\|b<br>2nd | c | d |\n| --- | --- |\n| *e* |\n\n");

    // Without column widths a "|  |" separator would come back as a row of its own.
    std::string bare = R"({"kind":"table","col_widths":[],"rows":[{"cells":[{"blocks":[]},)"
                       R"({"blocks":[{"runs":[{"text":"y"}]}]}]}]})";
    // With no column widths, the separator takes one column per cell of the row, two here, and the
    // empty cell is written as "|  |".
    body = body_of(markdown_of(note_of(window_json(bare)), "n"));
    EXPECT_EQ(body.substr(body.find("\n") + 1), "|  | y |\n| --- | --- |\n\n");
}

TEST_F(MarkdownExport, TextMarkRolesAndSizeClasses)
{
    // A bold 30-point Courier New run is labelled by its text and given role=code.
    std::string mono = paragraph_json(R"({"text":"BIG","b":true,"size":30,"font":"Courier New"})");
    std::string plain = paragraph_json(R"({"text":"x"})");
    // The windows sit at x 0, 2000 and 4000, far apart, and differ only in width: 100 gives
    // narrow, 340 medium, 600 wide.
    auto window = [](const char* id, double x, double width, const std::string& blocks) {
        return R"({"type":"text","id":")" + std::string(id) + R"(","x":)" + std::to_string(x)
            + R"(,"y":0,"z":0,"width":)" + std::to_string(width) + R"(,"blocks":[)" + blocks + "]}";
    };
    std::string text = markdown_of(
        note_of(window("a", 0, 100, mono) + "," + window("b", 2000, 340, plain) + "," + window("c", 4000, 600, plain)),
        "n");
    // Ids, label, role, relation and size class in that order; the relation is
    // checked elsewhere.
    auto mark_of = [&](const std::string& id) {
        // The trailing space in the search keeps one id from matching a longer id that begins with
        // it.
        size_t at = text.find("<!--tn:text id=" + id + " ");
        EXPECT_NE(at, std::string::npos) << id;
        std::string line = text.substr(at, text.find('\n', at) - at);
        size_t rel = line.find(" rel=\"");
        // Everything from ' rel="' to the next '" ' becomes " … ". For example, 'id=b label="x"
        // rel="top-left" size=medium' becomes 'id=b label="x" … size=medium'. This assumes every
        // mark has a relation.
        return line.substr(0, rel) + " … " + line.substr(line.find("\" ", rel) + 2);
    };
    EXPECT_EQ(mark_of("a"), "<!--tn:text id=a label=\"BIG\" role=code … size=narrow-->");
    EXPECT_EQ(mark_of("b"), "<!--tn:text id=b label=\"x\" … size=medium-->");
    EXPECT_EQ(mark_of("c"), "<!--tn:text id=c label=\"x\" … size=wide-->");
}

// current and each placed rect are x, y, width and height. placed holds the id, label and rect of
// each box written earlier.
struct RelationCase {
    const char* name;
    Rect current;
    std::vector<PlacedBox> placed;
    const char* expected;
};

class Relations : public ::testing::TestWithParam<RelationCase> { };

TEST_P(Relations, PhraseAgainstTheBoxesWrittenBefore)
{
    EXPECT_EQ(relation_phrase(GetParam().current, GetParam().placed), GetParam().expected) << GetParam().name;
}

// Vertical gaps of 300 or more are "far": a top at 350 under a bottom at 50 is far-below, and 349
// is below. Labels follow ids in parentheses when they are not empty. Among overlaps, t1's 50 by
// 50 overlap beats i1's 10 by 10, so only t1 is named. A box straight above 150 away is named with
// a horizontal neighbour, t1, which is 50 to the right.
INSTANTIATE_TEST_SUITE_P(Cases, Relations,
    ::testing::Values(RelationCase { "first", { 0, 0, 10, 10 }, {}, "top-left" },
        RelationCase {
            "side by side", { 200, 0, 100, 50 }, { { "t1", "A", { 0, 0, 100, 50 } } }, "below t1(A), right-of t1(A)" },
        RelationCase {
            "300 below", { 0, 350, 100, 50 }, { { "t1", "", { 0, 0, 100, 50 } } }, "far-below t1, right-of t1" },
        RelationCase { "299 below", { 0, 349, 100, 50 }, { { "t1", "", { 0, 0, 100, 50 } } }, "below t1, right-of t1" },
        RelationCase { "above and left", { 0, 0, 50, 50 }, { { "t1", "", { 400, 360, 50, 50 } } },
            "far-above t1, far-left-of t1" },
        RelationCase { "largest overlap wins", { 0, 0, 100, 100 },
            { { "i1", "pic", { 90, 90, 50, 50 } }, { "t1", "", { 50, 50, 100, 100 } },
                { "t2", "", { 300, 0, 10, 10 } } },
            "overlaps t1" },
        RelationCase { "straight below beats nearer beside", { 0, 200, 100, 50 },
            { { "t1", "", { 150, 200, 100, 50 } }, { "t2", "", { 0, 0, 100, 50 } } }, "below t2, left-of t1" }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A vertical stroke from (x, y) to (x, y + 20), 2 wide.
std::string stroke_json(const char* id, double x, double y, const char* colour)
{
    return R"({"type":"drawing","id":")" + std::string(id) + R"(","x":)" + std::to_string(x) + R"(,"y":)"
        + std::to_string(y) + R"(,"z":0,"item":{"kind":"stroke","points":[[0,0],[0,20]],"width":2,"color":")" + colour
        + R"("}})";
}

// s1 spans x -1 to 1, and s2 starts at 2 + gap - 1, so the gap between their padded edges is
// exactly the case's gap. A gap of 24 in the same red, written in other letter case, joins them;
// 25 does not. Touching strokes of different colours do not join, overlapping same-colour strokes
// do, and a lone stroke forms no sketch.
TEST(Sketches, StrokesOfOneColourWithin24PixelsJoin)
{
    struct Case {
        double gap;
        const char* second_colour;
        size_t sketches;
    };
    // A stroke 0 px wide padded by its width 2 spans x-1 .. x+1.
    for (Case c :
        { Case { 24, "#FF0000", 1 }, Case { 25, "#f00", 0 }, Case { 0, "#0000ff", 0 }, Case { -1, "#ff0000", 1 } }) {
        std::vector<note::CanvasObject> objects { object_from(stroke_json("s1", 0, 0, "#ff0000")),
            object_from(stroke_json("s2", 2 + c.gap, 5, c.second_colour)) };
        EXPECT_EQ(find_sketches(objects).size(), c.sketches) << c.gap << " " << c.second_colour;
    }

    // Strokes at x 100, 90 down to 60 sit 8 apart once padded, so they chain into one sketch. It
    // takes the id of the first object, k0, and the union rect x 59 to 101 and y -1 to 21. The
    // sketch is read before the text, which sits at y 500.
    std::vector<note::CanvasObject> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(object_from(stroke_json(("k" + std::to_string(i)).c_str(), 100 - 10 * i, 0, "#123456")));
    five.push_back(object_from(testing::text_json("t1", 500, 500, 100, R"({"text":"x"})")));
    ReadingOrder order = reading_order(five);
    ASSERT_EQ(order.sketches.size(), 1u);
    EXPECT_EQ(order.sketches[0].id, "k0");
    EXPECT_EQ(order.sketches[0].count, 5u);
    EXPECT_EQ(order.sketches[0].rect, (Rect { 59, -1, 42, 22 }));
    ASSERT_EQ(order.items.size(), 2u);
    EXPECT_EQ(order.items[0].kind, ReadingItem::Kind::Sketch);
}

// "left" (y 50 to 150) and "right" (y 10 to 110) overlap vertically, so they share a row ordered
// by x. "grazes" starts at 140, inside that row, and joins it. "next" starts at 200 and comes
// after.
TEST(ReadingOrderRows, OverlappingItemsShareARowLeftToRight)
{
    std::vector<note::CanvasObject> objects {
        object_from(R"({"type":"image","id":"right","x":300,"y":10,"z":0,"media":"m","width":100,"height":100})"),
        object_from(R"({"type":"image","id":"left","x":0,"y":50,"z":0,"media":"m","width":100,"height":100})"),
        object_from(R"({"type":"image","id":"next","x":0,"y":200,"z":0,"media":"m","width":100,"height":100})"),
        object_from(R"({"type":"image","id":"grazes","x":500,"y":140,"z":0,"media":"m","width":100,"height":100})")
    };
    std::vector<std::string> ids;
    // Each item keeps its index into the input list, which is used here to get the id back.
    for (const ReadingItem& item : reading_order(objects).items)
        ids.push_back(object_id(objects[item.index]));
    EXPECT_EQ(ids, (std::vector<std::string> { "left", "right", "grazes", "next" }));
}

// Each colour takes the nearest named word within 85, but each word is given to one colour only.
// #c0392b comes first and takes red, so exact #ff0000 stays hex. #a0c0e0 has no word near enough.
// Named colours and malformed hex pass through unchanged, and the lookup ignores letter case.
TEST(ColourWords, NearestWordWithin85AndOneKeyPerWord)
{
    std::string runs = R"({"text":"a","color":"#c0392b"},{"text":"b","color":"#ff0000"},)"
                       R"({"text":"c","color":"#123456"},{"text":"d","color":"#a0c0e0"},)"
                       R"({"text":"e","color":"#3498db","hl":"#fff59d"},{"text":"f","hl":"#3498db"},)"
                       R"({"text":"g","color":"#55ff00"})";
    std::vector<note::CanvasObject> objects { object_from(testing::text_json("t1", 0, 0, 100, runs)) };
    ColourWords words = build_colour_words(objects);
    struct Case {
        const char* colour;
        const char* name;
    };
    for (Case c : { Case { "#C0392B", "red" }, Case { "#ff0000", "#ff0000" }, Case { "#123456", "navy" },
             Case { "#a0c0e0", "#a0c0e0" }, Case { "#3498db", "blue" }, Case { "#fff59d", "yellow" },
             Case { "#55ff00", "lime" }, Case { "tomato", "tomato" }, Case { "#12345", "#12345" } })
        EXPECT_EQ(export_colour_name(c.colour, words), c.name) << c.colour;
    // The palette lists text colours as c keys and highlights as h keys, in order of first use.
    // Only colours that got a word appear, and #3498db is listed in both groups.
    EXPECT_EQ(palette_mark(objects, words),
        "<!--tn:palette c1=\"#c0392b:red\" c2=\"#123456:navy\" c3=\"#3498db:blue\" c4=\"#55ff00:lime\" "
        "h1=\"#fff59d:yellow\" h2=\"#3498db:blue\"-->\n\n");

    // The name lookup ignores letter case, and "grey" is not in the table.
    EXPECT_EQ(text::find_named_colour("RED")->rgb, 0xff0000u);
    EXPECT_FALSE(text::find_named_colour("grey").has_value());

    // When no colour earns a word, the words are empty and no palette mark is written at all.
    std::vector<note::CanvasObject> far { object_from(
        testing::text_json("t1", 0, 0, 100, R"({"text":"d","color":"#a0c0e0"})")) };
    EXPECT_TRUE(build_colour_words(far).empty());
    EXPECT_EQ(palette_mark(far, build_colour_words(far)), "");
}

// Stroke colours and shape outline and fill colours count as c entries. "#3498DB" and "#3498db"
// share one key.
TEST(ColourWords, PaletteOfDrawingsAndHighlights)
{
    std::vector<note::CanvasObject> objects { object_from(stroke_json("s1", 0, 0, "#c0392b")),
        object_from(
            R"({"type":"drawing","id":"r","x":0,"y":0,"z":0,"item":{"kind":"shape","shape":"rect","w":5,"h":5,"width":1,"color":"#3498DB","fill":"#3498db"}})"),
        object_from(testing::text_json("t1", 0, 0, 100, R"({"text":"m","hl":"#fff59d"})")) };
    EXPECT_EQ(palette_mark(objects, build_colour_words(objects)),
        "<!--tn:palette c1=\"#c0392b:red\" c2=\"#3498db:blue\" h1=\"#fff59d:yellow\"-->\n\n");
}

// Boxes are x, y, width and height. A point 40 left of b's edge at x 100 finds b, while 40.5 does
// not. At (130, 130), inside both boxes, b wins. At (190, 190), 20 from c and 40 from b, c wins.
// Boxes with NaN or negative sizes never match.
TEST(GeometryBlock, ArrowEndsPdfSizesAndNumbers)
{
    AnchorBox box { "b", { 100, 100, 50, 50 } };
    AnchorBox over { "c", { 120, 120, 50, 50 } };
    EXPECT_EQ(nearest_box_id(60, 120, { box }), "b");
    EXPECT_EQ(nearest_box_id(59.5, 120, { box }), std::nullopt);
    EXPECT_EQ(nearest_box_id(130, 130, { box, over }), "b");
    EXPECT_EQ(nearest_box_id(190, 190, { box, over }), "c");
    EXPECT_EQ(nearest_box_id(0, 0, { AnchorBox { "nan", { NAN, 0, 5, 5 } }, AnchorBox { "neg", { 0, 0, -5, 5 } } }),
        std::nullopt);

    // The collapsed group is left out but its child t is written. An image with media missing from
    // the note gets an empty png. Keys appear in sorted order.
    std::vector<note::CanvasObject> objects {
        object_from(R"({"type":"group","id":"g","x":0,"y":0,"z":0,"width":10,"collapsed":true,"children":["t"]})"),
        object_from(testing::text_json("t", 0, 0, 100, R"({"text":"x"})")),
        object_from(
            R"({"type":"pdf","id":"p","x":0,"y":0,"z":-3,"media":"m","pages":[],"aspects":[],"layout":"stack","pageWidth":500})"),
        object_from(R"({"type":"image","id":"i","x":1e300,"y":0,"z":0,"media":"missing","width":2.5,"height":1e16})"),
        object_from(
            R"({"type":"drawing","id":"a","x":-60,"y":10,"z":1,"item":{"kind":"arrow","tail":[20,0],"head":[900,0],"c1":[0,0],"c2":[0,0],"width":1,"color":"#000"}})")
    };
    // JSON cannot hold infinity, so x is set after parsing. A non-finite coordinate is written as
    // null.
    std::get<note::ImageObject>(objects[3]).x = INFINITY;
    // The arrow's absolute ends are its offset plus its points: -60 + 20 = -40 and -60 + 900 =
    // 840, both at y 10. The tail lies 40 left of t, so from=t. The head is far from every box, so
    // no "to" is written. Default head and tail styles are filled in.
    std::string json = geometry_block_json(write_geometry_block(objects, {}));
    EXPECT_EQ(json,
        R"({"v":1,"defaults":{"font":"Segoe UI","size":11.0},"objects":[)"
        R"({"id":"t","w":100.0,"x":0.0,"y":0.0,"z":0},)"
        R"({"h":647.0,"id":"p","layout":"stack","pages":[],"type":"pdf","w":500.0,"x":0.0,"y":0.0,"z":-3},)"
        R"({"h":1e16,"id":"i","png":"","w":2.5,"x":null,"y":0.0,"z":0},)"
        R"({"abs_head":[840.0,10.0],"abs_tail":[-40.0,10.0],"from":"t","id":"a","item":{"c1":[0.0,0.0],"c2":[0.0,0.0],"color":"#000","head":[900.0,0.0],"head_style":"arrow","kind":"arrow","tail":[20.0,0.0],"tail_style":"none","width":1.0},"x":-60.0,"y":10.0,"z":1}]})");
    // An empty object list still writes the version and defaults.
    EXPECT_EQ(geometry_block_json(write_geometry_block({}, {})),
        R"({"v":1,"defaults":{"font":"Segoe UI","size":11.0},"objects":[]})");
}

TEST_F(MarkdownExport, ConnectorsShapesFilesAndFolds)
{
    // r1, 230 by 60 at the origin, encloses t1. a1 runs from (100, 30) into t2 at y 400. a2 ends
    // at (101, 31), still in t1. The file's media "m" is absent, since note_of passes no media.
    std::string objects = testing::text_json("t1", 0, 0, 200, R"j({"text":"Say \"hi\" (now)"})j") + ","
        + R"({"type":"group","id":"g1","x":0,"y":100,"z":0,"width":10,"min_height":5})" + ","
        + testing::text_json("t2", 0, 400, 200, R"({"text":"B"})") + ","
        + R"({"type":"drawing","id":"r1","x":0,"y":0,"z":0,"item":{"kind":"shape","shape":"say \"x\"","w":230,"h":60,"width":1,"color":"#000000"}})"
        + ","
        + R"({"type":"drawing","id":"a1","x":100,"y":30,"z":0,"item":{"kind":"arrow","tail":[0,0],"head":[0.5,380.5],"c1":[0,0],"c2":[0,0],"width":1,"color":"#000000"}})"
        + ","
        + R"({"type":"drawing","id":"a2","x":100,"y":30,"z":0,"item":{"kind":"arrow","tail":[0,0],"head":[1,1],"c1":[0,0],"c2":[0,0],"width":1,"color":"#000000"}})"
        + ","
        + R"({"type":"file","id":"f1","x":0,"y":2000,"z":0,"media":"m","name":"a \"b\".txt","width":10,"height":10})";
    std::string text = markdown_of(note_of(objects), "n");
    // Quotes inside rel, label, encloses and name become apostrophes, while from= and to= keep
    // them. The head at 100.5, 410.5 is written "100,410". The edge list has t1 -> t2 but not a2's
    // loop from t1 to itself.
    for (const char* expected :
        { "<!--tn:drawing id=r1 label=\"say 'x'\" rel=\"overlaps t1(Say 'hi' (now))\" kind=say \"x\" color=black "
          "encloses=\"t1(Say 'hi' (now))\"-->\n\n",
            "<!--tn:connector id=a1 rel=\"overlaps r1(say 'x')\" from=t1(Say \"hi\" (now)) to=t2(B) tail=\"100,30\" "
            "head=\"100,410\" color=black-->\n\n",
            "<!--tn:connector id=a2 rel=\"overlaps t1(Say 'hi' (now))\" from=t1(Say \"hi\" (now)) to=t1(Say \"hi\" "
            "(now)) "
            "tail=\"100,30\" head=\"101,31\" color=black-->\n\n",
            "<!--tn:text id=t2 label=\"B\" rel=\"overlaps a1(arrow)\" size=medium-->",
            "<!--tn:file id=f1 rel=\"far-below t2(B), left-of t1(Say 'hi' (now))\" name=\"a 'b'.txt\"-->\nAttached "
            "file: a \"b\".txt (0 B).\n\n",
            "<!--tn:edges-->\nt1 -> t2\n\n" })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
    // The empty group g1 appears nowhere in the text, not even by id.
    EXPECT_EQ(text.find("g1"), std::string::npos);
}

} // namespace
} // namespace tn::exporting
