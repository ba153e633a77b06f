/*
 * Checks the byte-level text helpers used by records. ASCII space and case functions act only on
 * bytes below 0x80, so multi-byte characters pass through unchanged, and JSON space is a narrower
 * set than ASCII space. replace_all moves past each inserted replacement instead of searching it
 * again. Unicode white-space trimming and strict UTF-8 validation both accept only well-formed
 * sequences and leave malformed bytes as they are.
 */
#include "records/text/ascii.h"
#include "records/text/utf8.h"
#include "records/text/white_space.h"

#include <gtest/gtest.h>

namespace tn::text {
namespace {

TEST(TextRules, AsciiSpaceAndTrimming)
{
    for (char c : std::string_view(" \t\n\v\f\r"))
        EXPECT_TRUE(is_ascii_space(c)) << int(c);
    for (char c : std::string_view("a0_\x1F\x7F\x85\xA0"))
        EXPECT_FALSE(is_ascii_space(c)) << int(static_cast<unsigned char>(c));
    // JSON space drops \v and \f from the ASCII set, leaving the four characters JSON allows
    // between tokens.
    EXPECT_FALSE(is_json_space('\v'));
    EXPECT_FALSE(is_json_space('\f'));
    EXPECT_TRUE(is_json_space('\r'));

    struct Case {
        std::string_view text, trimmed;
    };
    for (const Case& c : std::initializer_list<Case> {
             { "", "" }, { " \t\r\n", "" }, { "\fa b\v", "a b" }, { "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0" } })
        EXPECT_EQ(trim_ascii_space(c.text), c.trimmed) << c.text;
}

TEST(TextRules, AsciiCaseLeavesOtherBytesAlone)
{
    EXPECT_EQ(ascii_lower("Hello WORLD.PDF"), "hello world.pdf");
    EXPECT_EQ(ascii_lower("\xC3\x84Z"), "\xC3\x84z");
    EXPECT_EQ(ascii_lower('@'), '@');
    // '@' and '[' sit just before 'A' and just after 'Z', so they catch an off-by-one in the
    // letter range.
    EXPECT_EQ(ascii_lower('['), '[');
    EXPECT_TRUE(ascii_iequals("Notebook_Data", "notebook_data"));
    EXPECT_FALSE(ascii_iequals("note", "notes"));
    EXPECT_FALSE(ascii_iequals("\xC3\x84", "\xC3\xA4"));
}

TEST(TextRules, ReplaceAllNeverRescansAReplacement)
{
    struct Case {
        std::string_view text, from, to, result;
    };
    // In "aaa" each a becomes aa, giving six, because the search resumes after the inserted text;
    // an empty pattern leaves the text unchanged rather than matching everywhere.
    for (const Case& c : std::initializer_list<Case> {
             { "a-->b-->", "-->", "--&gt;", "a--&gt;b--&gt;" },
             { "aaa", "a", "aa", "aaaaaa" },
             { "x{{arch}}y{{arch}}", "{{arch}}", "", "xy" },
             { "abc", "", "z", "abc" },
             { "", "a", "b", "" },
         })
        EXPECT_EQ(replace_all(std::string(c.text), c.from, c.to), c.result) << c.text;
}

TEST(TextRules, UnicodeWhiteSpaceOnWellFormedSequencesOnly)
{
    struct Case {
        std::string_view text, trimmed;
    };
    // Only well-formed encodings of white-space code points are trimmed; stray continuation bytes,
    // an overlong form and cut sequences stay, as does the zero-width space.
    for (const Case& c : std::initializer_list<Case> {
             { "", "" },
             { " \t x \n", "x" },
             { "\xC2\xA0title\xE3\x80\x80", "title" }, // no-break space, ideographic space
             { "\xE2\x80\x80\xE2\x80\x8A a \xE2\x80\xAF\xE2\x81\x9F", "a" }, // U+2000, U+200A, U+202F, U+205F
             { "\xC2\x85\xE1\x9A\x80z\xE2\x80\xA8\xE2\x80\xA9", "z" }, // U+0085, U+1680, U+2028, U+2029
             { "\xE2\x80\x8B!", "\xE2\x80\x8B!" }, // zero-width space is not white space
             { "\x85!\xA0", "\x85!\xA0" }, // stray continuation bytes
             { "\xC0\xA0!", "\xC0\xA0!" }, // an overlong blank
             { "a\xC2", "a\xC2" }, // a cut sequence
             { "\xE2\x80", "\xE2\x80" },
         })
        EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
    EXPECT_EQ(trim_white_space_start(" a "), "a ");
    EXPECT_EQ(trim_white_space_end(" a\xC2\xA0"), " a");
    // The counts are in bytes: three for the ideographic space, two for the no-break space.
    EXPECT_EQ(leading_white_space("\xE3\x80\x80x"), 3u);
    EXPECT_EQ(trailing_white_space("x\xC2\xA0"), 2u);
    EXPECT_EQ(trailing_white_space("x"), 0u);
    EXPECT_TRUE(is_white_space(U'\u3000'));
    EXPECT_FALSE(is_white_space(U'\u200B'));
    EXPECT_FALSE(is_white_space(U'\uFEFF'));
}

TEST(TextRules, StrictUtf8)
{
    struct Case {
        std::string_view text;
        bool valid;
    };
    // An embedded NUL is valid UTF-8; its row passes the length 3 so the view is not cut at the
    // NUL.
    for (const Case& c : std::initializer_list<Case> {
             { "", true },
             { "plain", true },
             { "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", true }, // two, three and four bytes
             { "\xC0\xAF", false }, // overlong
             { "\xED\xA0\x80", false }, // an encoded surrogate
             { "\xF4\x90\x80\x80", false }, // past U+10FFFF
             { "a\xE2\x82", false }, // cut short
             { "\x80", false }, // a lone continuation byte
             { std::string_view("a\0b", 3), true },
         })
        EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
}

} // namespace
} // namespace tn::text
