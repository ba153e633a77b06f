/*
 * Tests the inline parser that turns exported Markdown text into styled note runs, along with its
 * helpers for appending runs, resolving colours, reading palettes and normalising hex colours.
 * Most checks go through describe, which flattens runs into one comparable string. For example,
 * "b[a] | [ ] | b[b]" is three runs: a bold "a", a plain space and a bold "b". The parameterised
 * suites pair an input with that string. Two larger tests check the nesting depth limit and the
 * speed on unclosed tags.
 */
#include "src/md_import/inline_runs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tn::md_import {
namespace {

// One line per run: its flags, its text in brackets, then its styles.
std::string describe(const std::vector<note::Run>& runs)
{
    std::ostringstream out;
    for (const note::Run& run : runs) {
        // tellp() is above zero once anything has been written, so " | " goes only between runs.
        if (out.tellp() > 0)
            out << " | ";
        // The flags print as letters in a fixed order: b, i, u, s, then "_" for sub, "^" for sup
        // and "m" for math. A fully plain run shows only its bracketed text.
        out << (run.b ? "b" : "") << (run.i ? "i" : "") << (run.u ? "u" : "") << (run.s ? "s" : "")
            << (run.sub ? "_" : "") << (run.sup ? "^" : "") << (run.math ? "m" : "") << "[" << run.text << "]";
        // Optional styles are printed only when set, so "[x] c=#ff0000" means that only the colour
        // is present.
        if (run.color)
            out << " c=" << *run.color;
        if (run.hl)
            out << " h=" << *run.hl;
        if (run.font)
            out << " f=" << *run.font;
        if (run.size)
            out << " s=" << *run.size;
    }
    return out.str();
}

struct InlineCase {
    const char* text;
    const char* expected;
};

class InlineForms : public ::testing::TestWithParam<InlineCase> { };

TEST_P(InlineForms, GiveTheseRuns)
{
    // Each case starts from a default style and an empty palette, so only built-in colour words
    // resolve.
    EXPECT_EQ(describe(parse_inline_runs(GetParam().text, RunStyle {}, Palette {})), GetParam().expected)
        << GetParam().text;
}

// In these cases, an unmatched "**" or "$$" stays literal, and math does not cross a line feed. A
// bare "<" or "~" is plain text, and "<mark>" uses the default highlight #fff59d. Span keys c, h,
// f and s are read; unknown keys, empty values and unreadable or unstorable sizes are dropped, and
// "&gt;" is decoded. A span without a closing tag stays as text, and a backslash makes the next
// markup character literal.
INSTANTIATE_TEST_SUITE_P(Cases, InlineForms,
    ::testing::Values(InlineCase { "a **b** c", "[a ] | b[b] | [ c]" },
        // Runs of separate forms are never joined.
        InlineCase { "**a** **b**", "b[a] | [ ] | b[b]" }, InlineCase { "a<br>b<br />c", "[a\nb\nc]" },
        InlineCase { "1*2*3", "[1] | i[2] | [3]" }, InlineCase { "1**2", "[1**2]" },
        InlineCase {
            "***x*** ~~y~~ <sub>2</sub><sup>3</sup><u>u</u>", "bi[x] | [ ] | s[y] | [ ] | _[2] | ^[3] | u[u]" },
        InlineCase { "$x^2$ and $$", "m[x^2] | [ and $$]" }, InlineCase { "$a\nb$", "[$a\nb$]" },
        InlineCase { "a < b ~ c", "[a < b ~ c]" }, InlineCase { "<mark>hi</mark>", "[hi] h=#fff59d" },
        InlineCase { R"(<span ow="c:red;h:yellow;s:12">x</span>)", "[x] c=#ff0000 h=#ffff00 s=12" },
        InlineCase { R"(<span ow='f:Courier New; s:10.5 ;zz:1;c:'>x</span>)", "[x] f=Courier New s=10.5" },
        InlineCase { R"(<span ow="s:big">x</span>)", "[x]" },
        InlineCase { R"(<span ow="f:A--&gt;B">x</span>)", "[x] f=A-->B" },
        // A size the note could not store is no size.
        InlineCase { R"(<span ow="s:inf">x</span>)", "[x]" },
        // An inner span that sets c to auto removes the outer colour.
        InlineCase { R"(<span ow="c:blue">a<span ow="c:auto">b</span></span>)", "[a] c=#0000ff | [b]" },
        InlineCase { R"(<span ow="c:red">unclosed)", R"([<span ow="c:red">unclosed])" },
        // Escapes: the export writes a backslash before markup characters.
        InlineCase { R"(Costs \$5 or \$6, 2\*3)", "[Costs $5 or $6, 2*3]" }, InlineCase { R"(*a\*b*)", "i[a*b]" },
        InlineCase { R"(**x\*\*y**)", "b[x**y]" }, InlineCase { R"(\<u>x\</u> a\|b \- c)", "[<u>x</u> a|b - c]" },
        InlineCase { R"(<\!--tn:doc-->)", "[<!--tn:doc-->]" }, InlineCase { R"(a\\b \a)", R"([a\b \a])" },
        InlineCase { R"(<u>a\</u>b</u>)", "u[a</u>b]" }));

TEST(InlineRuns, NestedUnderlinesStopInterpretingBelowDepth32)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "<u>";
    text += "x";
    for (int i = 0; i < 40; ++i)
        text += "</u>";
    auto runs = parse_inline_runs(text, RunStyle {}, Palette {});
    // Depths 0 to 32 each take one element; the 7 left inside stay as text.
    std::string inner = "<u><u><u><u><u><u><u>x</u></u></u></u></u></u></u>";
    // The 33 interpreted levels collapse into one underlined run, whose text is the seven leftover
    // tag pairs around x.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, inner);
    EXPECT_TRUE(runs[0].u);
}

// Hostile text full of unclosed tags: one pass finds every closing tag, so
// this takes milliseconds, where a search from each tag took minutes.
TEST(InlineRuns, UnclosedTagsDoNotMakeTheParseQuadratic)
{
    std::string opens;
    // There are 200000 openers but only one closer, which pairs with the last opener; every
    // earlier "<u>" stays plain text.
    for (int i = 0; i < 200000; ++i)
        opens += "<u>";
    auto runs = parse_inline_runs(opens + "x</u>", RunStyle {}, Palette {});
    ASSERT_EQ(runs.size(), 2u);
    // The run is three characters short because the last "<u>" is used by the closer.
    EXPECT_EQ(runs[0].text.size(), opens.size() - 3);
    EXPECT_FALSE(runs[0].u);
    EXPECT_EQ(describe({ runs[1] }), "u[x]");
}

TEST(InlineRuns, PaletteWordsWin)
{
    // Palette words override the built-in names: "Red" matches case-insensitively and resolves to
    // #c0392b, not #ff0000, and <mark> takes the palette's yellow.
    Palette palette { { "red", "#c0392b" }, { "yellow", "#fff176" } };
    EXPECT_EQ(describe(parse_inline_runs(R"(<span ow="c:Red;h:yellow">x</span> <mark>y</mark>)", RunStyle {}, palette)),
        "[x] c=#c0392b h=#fff176 | [ ] | [y] h=#fff176");
}

TEST(InlineRuns, AppendJoinsOnlyEqualPlainRuns)
{
    std::vector<note::Run> runs;
    RunStyle bold;
    bold.b = true;
    RunStyle math;
    math.math = true;
    // Equal plain styles join ("a" + "b" → "ab"), empty text adds nothing, and math runs stay
    // apart even with equal styles.
    append_text_run(runs, RunStyle {}, "a");
    append_text_run(runs, RunStyle {}, "b");
    append_text_run(runs, RunStyle {}, "");
    append_text_run(runs, bold, "c");
    append_text_run(runs, math, "d");
    append_text_run(runs, math, "e");
    EXPECT_EQ(describe(runs), "[ab] | b[c] | m[d] | m[e]");
}

struct ColourCase {
    const char* value;
    const char* expected;
};

class ResolveColour : public ::testing::TestWithParam<ColourCase> { };

TEST_P(ResolveColour, Resolves)
{
    // Three or six hex digits, with "#", "##" or none, become lower-case "#rrggbb". Trimmed words
    // resolve from the built-ins or the palette regardless of case. Anything else, such as
    // "tomato" or "#12345", comes back unchanged.
    Palette palette { { "warm", "#d03a2c" } };
    EXPECT_EQ(resolve_colour(GetParam().value, palette), GetParam().expected) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Cases, ResolveColour,
    ::testing::Values(ColourCase { "abc", "#aabbcc" }, ColourCase { "#ABC", "#aabbcc" },
        ColourCase { " #aBc ", "#aabbcc" }, ColourCase { "C0392B", "#c0392b" }, ColourCase { "RED", "#ff0000" },
        ColourCase { "Yellow", "#ffff00" }, ColourCase { "WARM", "#d03a2c" }, ColourCase { "tomato", "tomato" },
        ColourCase { "#12345", "#12345" }, ColourCase { "12345", "12345" }, ColourCase { "", "" },
        ColourCase { "##abc", "#aabbcc" }));

TEST(Palette, ReadsColourWordPairs)
{
    // Only c- and h- keys count, since x1 is ignored. Each value splits at the colon into colour
    // and word; the word is trimmed and lower-cased, and a hex colour is normalised ("ABC" →
    // "#aabbcc"). Values with no colon or an empty word are skipped.
    std::map<std::string, std::string> attributes { { "c1", "#C0392B:Red" }, { "h1", "#fff59d: yellow " },
        { "x1", "#000:black" }, { "c2", "nocolon" }, { "c3", "#123456:" }, { "c4", " tomato :warm" },
        { "h2", "ABC:pale" } };
    Palette expected { { "red", "#c0392b" }, { "yellow", "#fff59d" }, { "warm", "tomato" }, { "pale", "#aabbcc" } };
    EXPECT_EQ(read_palette(attributes), expected);
}

TEST(NormaliseHexColour, SixLowerCaseDigitsOrNothing)
{
    // Three digits are expanded by doubling each one; any other length or a non-hex digit gives
    // nullopt.
    EXPECT_EQ(normalise_hex_colour("#FfF"), "#ffffff");
    EXPECT_EQ(normalise_hex_colour("123456"), "#123456");
    EXPECT_EQ(normalise_hex_colour("#12345g"), std::nullopt);
    EXPECT_EQ(normalise_hex_colour("#1234"), std::nullopt);
}

} // namespace
} // namespace tn::md_import
