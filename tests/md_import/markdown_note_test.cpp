/*
 * Tests parse_markdown_note, which turns a whole Markdown text into an ImportedNote holding the
 * document, an optional title and warnings. Fixtures are read as raw bytes. The parse helper
 * records a failure but returns an empty note, so the later checks still run. The cases cover
 * stacking without geometry, plain text without marks, refusal of marks without a header, merged
 * exports, header fields, and how object marks split the text into sections.
 */
#include "src/export/text_layout.h"
#include "src/md_import/markdown_note.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tn::md_import {
namespace {

std::string fixture(const std::string& name)
{
    // Binary mode stops any newline translation, so the parser sees the fixture's bytes.
    std::ifstream in(std::string(TN_MARKDOWN_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

ImportedNote parse(const std::string& text)
{
    auto imported = parse_markdown_note(text);
    EXPECT_TRUE(imported.is_ok()) << (imported.is_ok() ? "" : imported.error().text());
    // On failure, an empty ImportedNote lets the remaining expectations report too, instead of
    // crashing.
    return imported.is_ok() ? imported.release_value() : ImportedNote {};
}

std::string paragraph_text(const note::TextObject& text, size_t index = 0)
{
    std::string out;
    // at() throws on a missing block, and std::get throws if that block is a table, so callers
    // pass only paragraph indexes.
    for (const note::Run& run : std::get<note::Paragraph>(text.blocks.at(index)).runs)
        out += run.text;
    return out;
}

const auto& objects(const ImportedNote& imported)
{
    return imported.document.canvas.objects.readable;
}

TEST(MarkdownNote, WithoutGeometryEverythingStacksFrom48)
{
    auto imported = parse(fixture("no_geometry.md"));
    ASSERT_EQ(objects(imported).size(), 2u);
    const auto& t1 = std::get<note::TextObject>(objects(imported)[0]);
    EXPECT_EQ(t1.id, "t1");
    // Without geometry, the first object sits at (48, 48), a text gets width 480, and z counts up
    // from 1 in file order.
    EXPECT_EQ(t1.x, 48);
    EXPECT_EQ(t1.y, 48);
    EXPECT_EQ(t1.z, 1);
    EXPECT_EQ(t1.width, 480);
    EXPECT_EQ(paragraph_text(t1), "Intro");
    const auto& i1 = std::get<note::ImageObject>(objects(imported)[1]);
    EXPECT_EQ(i1.id, "i1");
    EXPECT_EQ(i1.x, 48);
    // Each next object goes below the previous one: its layout height plus a 24 gap, so 48 + h +
    // 24 here.
    EXPECT_EQ(i1.y, 48 + exporting::text_object_height(t1) + 24);
    EXPECT_EQ(i1.z, 2);
    EXPECT_EQ(i1.width, 300);
    EXPECT_EQ(i1.height, 200);
    // The drawing is dropped, but the image is kept at a 300×200 default size without pixels; both
    // are warned about.
    EXPECT_EQ(imported.warnings,
        (std::vector<std::string> { "These drawings were not imported because this file has no geometry for them: d1",
            "These images have no picture data. Export with the geometry block to keep the pixels: i1" }));
    EXPECT_EQ(imported.title, "Sketches");
}

TEST(MarkdownNote, PlainTextIsOneUnparsedWindow)
{
    auto imported = parse(fixture("plain.md"));
    ASSERT_EQ(objects(imported).size(), 1u);
    const auto& t1 = std::get<note::TextObject>(objects(imported)[0]);
    EXPECT_EQ(t1.id, "t1");
    EXPECT_EQ(t1.x, 48);
    EXPECT_EQ(t1.y, 48);
    EXPECT_EQ(t1.z, 1);
    EXPECT_EQ(t1.width, 480);
    EXPECT_EQ(t1.min_height, std::nullopt);
    ASSERT_EQ(t1.blocks.size(), 1u);
    const auto& paragraph = std::get<note::Paragraph>(t1.blocks[0]);
    ASSERT_EQ(paragraph.runs.size(), 1u);
    // Markdown syntax such as "#" and "*" stays literal, because a file without marks is not
    // parsed into styles.
    EXPECT_EQ(paragraph.runs[0], note::Run { .text = "# Notes\n\n*keep*" });
    EXPECT_TRUE(imported.warnings.empty());
    EXPECT_EQ(imported.title, std::nullopt);

    // Empty and whitespace-only inputs give no objects and no warnings.
    for (const char* empty : { "", " \n\t \n", "\xEF\xBB\xBF  " }) {
        auto blank = parse(empty);
        EXPECT_TRUE(objects(blank).empty());
        EXPECT_TRUE(blank.warnings.empty());
    }
    // Comments without a kind are no marks, so the file is plain text.
    EXPECT_EQ(objects(parse("<!--tn:--> <!--tn: word-->")).size(), 1u);
}

TEST(MarkdownNote, MarksWithoutHeaderAreRefused)
{
    auto refused = parse_markdown_note(fixture("no_header.md"));
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().text(), "This Markdown file has Tessarine marks but no header, so it was not imported.");
}

TEST(MarkdownNote, MergedExportKeepsTheFirstNote)
{
    // The file holds two exported notes; only the first one's text and header title "A" are kept.
    auto imported = parse(fixture("merged.md"));
    ASSERT_EQ(objects(imported).size(), 1u);
    const auto& t1 = std::get<note::TextObject>(objects(imported)[0]);
    ASSERT_EQ(t1.blocks.size(), 1u);
    EXPECT_EQ(paragraph_text(t1), "First");
    EXPECT_EQ(imported.title, "A");
    EXPECT_EQ(imported.warnings, (std::vector<std::string> { "Only the first note in this file was imported." }));
}

TEST(MarkdownNote, HeaderVersionCreatedAndTitle)
{
    struct Case {
        std::string header;
        std::optional<std::string> title;
        std::optional<std::string> created;
        bool newer;
    };
    // A date alone means midnight UTC, and an offset is converted (10:20 at +01:00 → 09:20Z). A
    // bad or impossible date leaves created nonzero. v=2 and "v=1.0" warn; v=1 and no v do not. An
    // empty note gives no title, "&gt;" is decoded, and the kind "DOC" matches regardless of case.
    const Case cases[] = {
        { R"(<!--tn:doc v=2 note="  Week 3 " created=2025-03-07-->)", "Week 3", "2025-03-07T00:00:00Z", true },
        { R"(<!--tn:doc v=1 note="" created=2024-02-29T10:20:30+01:00-->)", std::nullopt, "2024-02-29T09:20:30Z",
            false },
        { R"(<!--tn:doc note="Input --&gt; Output" created=yesterday-->)", "Input --> Output", std::nullopt, false },
        { R"(<!--tn:DOC v=1.0 created=2025-02-30-->)", std::nullopt, std::nullopt, true },
    };
    for (const Case& c : cases) {
        auto imported = parse(c.header + "\n");
        EXPECT_EQ(imported.title, c.title) << c.header;
        if (c.created)
            EXPECT_EQ(note::format_timestamp(imported.document.meta.created), *c.created) << c.header;
        else
            EXPECT_NE(imported.document.meta.created.seconds, 0) << c.header;
        // warned holds only when the first warning is the newer-version text.
        bool warned = !imported.warnings.empty()
            && imported.warnings[0] == "This file uses a newer Tessarine Markdown version. Some parts may be missing.";
        EXPECT_EQ(warned, c.newer) << c.header;
    }
}

TEST(MarkdownNote, SectionsEndAtObjectMarksAndDuplicatesAreDropped)
{
    // The file mark f1 ends t1's section, so its line stays out of t1. The second t1 and the image
    // reusing t2 are dropped with their text. empty=1 gives an empty paragraph.
    auto imported = parse("<!--tn:doc v=1-->\n<!--tn:palette c1=\"#c0392b:red\"-->\n"
                          "<!--tn:text id=t1-->\n<span ow=\"c:red\">one</span>\n<!--tn:file id=f1 name=\"a\"-->\n"
                          "Attached file: a (1 B).\n<!--tn:text id=t1-->\nagain\n<!--tn:text id=t2 empty=1-->\n\n"
                          "<!--tn:image id=t2-->\n<!--tn:text-->\nfresh\n");
    ASSERT_EQ(objects(imported).size(), 3u);
    const auto& t1 = std::get<note::TextObject>(objects(imported)[0]);
    ASSERT_EQ(t1.blocks.size(), 1u);
    EXPECT_EQ(paragraph_text(t1), "one");
    // The span's word "red" resolves through the palette to #c0392b.
    EXPECT_EQ(std::get<note::Paragraph>(t1.blocks[0]).runs[0].color, "#c0392b");
    const auto& t2 = std::get<note::TextObject>(objects(imported)[1]);
    EXPECT_EQ(t2.id, "t2");
    EXPECT_EQ(paragraph_text(t2), "");
    // A text mark without an id gets a fresh one.
    const auto& fresh = std::get<note::TextObject>(objects(imported)[2]);
    // A fresh id is "t_" plus eight more characters.
    EXPECT_EQ(fresh.id.size(), 10u);
    EXPECT_EQ(fresh.id.substr(0, 2), "t_");
    EXPECT_EQ(paragraph_text(fresh), "fresh");
    // Dropped duplicates raise no warning; only the attached file does.
    EXPECT_EQ(imported.warnings,
        (std::vector<std::string> { "Attached files were not imported because Markdown does not contain them: f1" }));
}

} // namespace
} // namespace tn::md_import
