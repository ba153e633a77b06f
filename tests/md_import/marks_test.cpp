/*
 * Tests the low-level mark reader. parse_mark_attributes splits key=value text; find_marks finds
 * "<!--tn:kind ...-->" comments with their byte ranges; mark_line_value reads a mark that fills a
 * whole line. Each is checked against both well-formed input and junk.
 */
#include "src/md_import/marks.h"

#include <gtest/gtest.h>

namespace tn::md_import {
namespace {

using Attributes = std::map<std::string, std::string>;

struct AttributeCase {
    const char* text;
    Attributes expected;
};

class MarkAttributes : public ::testing::TestWithParam<AttributeCase> { };

TEST_P(MarkAttributes, ReadsPairsAndSkipsJunk)
{
    // A later duplicate key wins, and a key is the word just before "=", so "a-b=1" gives b.
    // Entities such as "&gt;" are kept as written here.
    EXPECT_EQ(parse_mark_attributes(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkAttributes,
    ::testing::Values(AttributeCase { R"~( id=t1 label="Intro (x)" rel="top-left" size=medium)~",
                          { { "id", "t1" }, { "label", "Intro (x)" }, { "rel", "top-left" }, { "size", "medium" } } },
        // A quoted label with a space, then an unquoted id.
        AttributeCase { R"(label="a b" id=t2)", { { "label", "a b" }, { "id", "t2" } } },
        AttributeCase { "id='t3'", { { "id", "t3" } } },
        // An unclosed quote takes the rest and ends the attributes.
        AttributeCase { R"(label="open id=t4)", { { "label", "open id=t4" } } },
        // Unquoted values run on over spaces until the next word followed by "=".
        AttributeCase { "note=Week 3 created=2025-03-07", { { "note", "Week 3" }, { "created", "2025-03-07" } } },
        AttributeCase { "=x id=t5", { { "id", "t5" } } }, AttributeCase { "a-b=1 c=2", { { "b", "1" }, { "c", "2" } } },
        AttributeCase { "empty=", { { "empty", "" } } }, AttributeCase { "k=1 k=2", { { "k", "2" } } },
        AttributeCase { "no pairs here", {} },
        AttributeCase { R"(note="Input --&gt; Output")", { { "note", "Input --&gt; Output" } } }));

TEST(FindMarks, KindsOffsetsAndWhatIsNoMark)
{
    // An empty kind or one after a space is no mark. A kind is lower-cased and may contain digits,
    // and end is one past "-->".
    std::string text = "<!--tn:-->x<!--tn: word-->y<!--tn:TEXT id=t1-->body<!--tn:Image2 id=i1-->";
    auto marks = find_marks(text);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].kind, "text");
    EXPECT_EQ(marks[0].attributes, (Attributes { { "id", "t1" } }));
    EXPECT_EQ(text.substr(marks[0].start, marks[0].end - marks[0].start), "<!--tn:TEXT id=t1-->");
    EXPECT_EQ(marks[1].kind, "image2");
    EXPECT_EQ(marks[1].end, text.size());

    // A comment without "-->" ends the scan; marks before it stay.
    auto cut = find_marks("<!--tn:doc v=1--> <!--tn:text id=t1 and no end");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].kind, "doc");
    // An escaped comment opener is text.
    EXPECT_TRUE(find_marks("<\\!--tn:doc v=1-->").empty());
}

TEST(MarkLineValue, WholeLineMarksOnly)
{
    // Whitespace around the mark is allowed and the value is trimmed. A bare mark gives "", while
    // another kind, trailing text or a missing "-->" gives nullopt.
    EXPECT_EQ(mark_line_value("  <!--tn:bullets decimal -->\t", "bullets"), "decimal");
    EXPECT_EQ(mark_line_value("<!--tn:bullets-->", "bullets"), "");
    EXPECT_EQ(mark_line_value("<!--tn:align center-->", "bullets"), std::nullopt);
    EXPECT_EQ(mark_line_value("<!--tn:align center--> more", "align"), std::nullopt);
    EXPECT_EQ(mark_line_value("<!--tn:align", "align"), std::nullopt);
}

} // namespace
} // namespace tn::md_import
