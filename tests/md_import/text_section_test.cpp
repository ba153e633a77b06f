#include "src/md_import/text_section.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tn::md_import {
namespace {

std::string run_texts(const note::Paragraph& paragraph)
{
    std::string text;
    for (const note::Run& run : paragraph.runs)
        text += run.text;
    return text;
}

// "indent/bullet/align:text" per paragraph, "table RxC" per table.
std::string describe(const std::vector<note::Block>& blocks)
{
    std::ostringstream out;
    for (const note::Block& block : blocks) {
        if (out.tellp() > 0)
            out << " | ";
        if (const auto* paragraph = std::get_if<note::Paragraph>(&block)) {
            out << int(paragraph->indent) << "/" << paragraph->bullet.value_or("-") << "/" << paragraph->align << ":"
                << run_texts(*paragraph);
        } else {
            const auto& table = std::get<note::TableBlock>(block);
            out << "table " << table.rows.size() << "x" << table.col_widths.size();
        }
    }
    return out.str();
}

struct SectionCase {
    const char* text;
    const char* expected;
};

class TextSections : public ::testing::TestWithParam<SectionCase> { };

TEST_P(TextSections, GiveTheseBlocks)
{
    EXPECT_EQ(describe(read_text_section(GetParam().text, Palette {})), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextSections,
    ::testing::Values(SectionCase { "  - item", "1/disc/left:item" },
        // One leading space is no indent, and the space stays in the text.
        SectionCase { " - item", "0/-/left: - item" }, SectionCase { "     five", "2/-/left: five" },
        SectionCase { "<!--tn:align center-->\none\ntwo", "0/-/center:one | 0/-/left:two" },
        SectionCase { "<!--tn:align-->\none", "0/-/left:one" },
        SectionCase { "<!--tn:bullets circle-->\n- a\n- b\nplain\n- c",
            "0/circle/left:a | 0/circle/left:b | 0/-/left:plain | 0/disc/left:c" },
        SectionCase { "<!--tn:bullets-->\n- a", "0/disc/left:a" },
        // A table clears the bullet style and a pending alignment.
        SectionCase { "<!--tn:bullets decimal-->\n- a\n| x | y |\n<!--tn:align right-->\n| z |\n- b",
            "0/decimal/left:a | table 1x2 | table 1x1 | 0/disc/left:b" },
        // The export escapes a plain paragraph that would read as a bullet.
        SectionCase { "\\- not a bullet", "0/-/left:- not a bullet" },
        SectionCase { "<!--tn:file id=f1-->\n\n\r\nline\r\r", "0/-/left:line" },
        SectionCase { "# Heading\n> quote\n1. one", "0/-/left:# Heading | 0/-/left:> quote | 0/-/left:1. one" },
        SectionCase { "| --- | :-: |\n|---|", "" }, SectionCase { "", "" }));

TEST(TextSectionTables, CellsRowsAndSeparators)
{
    auto blocks
        = read_text_section("| a\\|b | c | d |\n| --- | :--: | ---: |\n| one |\n| x<br>y<br/>z | | |", Palette {});
    ASSERT_EQ(blocks.size(), 1u);
    const auto& table = std::get<note::TableBlock>(blocks[0]);
    EXPECT_EQ(table.col_widths, (std::vector<double> { 120, 120, 120 }));
    EXPECT_TRUE(table.borders);
    ASSERT_EQ(table.rows.size(), 3u);
    ASSERT_EQ(table.rows[0].cells.size(), 3u);
    // An escaped bar is cell text, not a cell boundary.
    EXPECT_EQ(run_texts(table.rows[0].cells[0].blocks.at(0)), "a|b");
    // A short row is filled with empty cells, each one empty paragraph.
    ASSERT_EQ(table.rows[1].cells.size(), 3u);
    EXPECT_EQ(table.rows[1].cells[2].blocks.size(), 1u);
    EXPECT_EQ(table.rows[1].cells[2].blocks[0].runs.size(), 1u);
    EXPECT_EQ(run_texts(table.rows[1].cells[2].blocks[0]), "");
    // Line-break tags split a cell into paragraphs.
    const auto& pieces = table.rows[2].cells[0].blocks;
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(run_texts(pieces[0]) + run_texts(pieces[1]) + run_texts(pieces[2]), "xyz");
}

TEST(TextSectionTables, EscapedBarAtTheRowEndStaysInTheCell)
{
    auto blocks = read_text_section("| a | b\\|", Palette {});
    const auto& table = std::get<note::TableBlock>(blocks.at(0));
    ASSERT_EQ(table.rows.at(0).cells.size(), 2u);
    EXPECT_EQ(run_texts(table.rows[0].cells[1].blocks.at(0)), "b|");
}

} // namespace
} // namespace tn::md_import
