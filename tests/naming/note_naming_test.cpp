/*
 * Table tests for turning note titles into file names, spotting "Untitled" names, picking a free
 * numbered name inside a folder, building date-prefixed titles, and finding the companion base
 * name of a course title. Each check compares one input with its expected output. TempFolder is
 * used where the answer depends on which files already exist.
 */
#include "src/naming/note_naming.h"
#include "src/naming/text_case.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tn::naming;

TEST(CleanFileName, Table)
{
    struct Case {
        std::string in, out;
    };
    // Reserved device names get a leading underscore in any letter case, but only on an exact
    // match: con.txt, COM0, LPT10 and CONSOLE stay as they are. Trailing dots go, leading spaces
    // stay, NUL is dropped and tab is kept. Names are cut to 120 bytes. For example, 118 x's
    // followed by ". y" are cut to 118 x's and ". ", and the trailing dot and space are then
    // removed. A name that ends up empty becomes "Untitled".
    const Case cases[] = {
        { "a:b?c", "abc" },
        { "Notes...", "Notes" },
        { "  two", "  two" },
        { "", "Untitled" },
        { "...", "Untitled" },
        { "???", "Untitled" },
        { "con", "_con" },
        { "Con", "_Con" },
        { "COM1", "_COM1" },
        { "con.txt", "con.txt" },
        { "COM0", "COM0" },
        { "LPT10", "LPT10" },
        { "CONSOLE", "CONSOLE" },
        { std::string("a\0b", 3), "ab" },
        { "tab\tkept", "tab\tkept" },
        { std::string(130, 'x'), std::string(120, 'x') },
        { std::string(118, 'x') + ". y", std::string(118, 'x') },
        { std::string(120, '.') + "abc", "Untitled" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(clean_file_name(c.in), c.out) << c.in;
}

TEST(CleanFileName, CutsInsideACharacterToValidText)
{
    // The input is 119 a's, a two-byte ä and a b, 122 bytes in all. Cutting at 120 would split the
    // ä, so the whole ä is dropped and the result is still valid UTF-8.
    std::string title = std::string(119, 'a') + "\xC3\xA4" + "b";
    std::string cleaned = clean_file_name(title);
    EXPECT_LE(cleaned.size(), 120u);
    EXPECT_EQ(cleaned, std::string(119, 'a'));
    EXPECT_EQ(lossy_utf8(cleaned), cleaned);
}

TEST(IsUntitledName, Table)
{
    // After one space, the number may have a plus sign and leading zeros, up to 4294967295.
    // 4294967296 is refused, as are a missing number, a minus sign, lowercase "untitled", trailing
    // letters, a double space and no space at all.
    for (const char* yes : { "Untitled", "Untitled 7", "Untitled +7", "Untitled 007", "Untitled 4294967295" })
        EXPECT_TRUE(is_untitled_name(yes)) << yes;
    for (const char* no : { "Untitled 4294967296", "Untitled ", "Untitled +", "Untitled -1", "untitled", "Untitled 2b",
             "Untitled  2", "Untitled2" })
        EXPECT_FALSE(is_untitled_name(no)) << no;
}

TEST(FreeNames, NumberedAndUntitled)
{
    tn::testing::TempFolder folder;
    std::ofstream(folder / "Lecture.note");
    std::ofstream(folder / "Lecture (2).note");
    EXPECT_EQ(unique_file_name(folder.path(), "Lecture"), folder / "Lecture (3).note");
    // A folder named "Dir.note" counts as taken, just as a file would.
    fs::create_directory(folder / "Dir.note");
    EXPECT_EQ(unique_file_name(folder.path(), "Dir"), folder / "Dir (2).note");
    EXPECT_EQ(untitled_name(folder.path()), folder / "Untitled.note");
    std::ofstream(folder / "Untitled.note");
    std::ofstream(folder / "Untitled 2.note");
    EXPECT_EQ(untitled_name(folder.path()), folder / "Untitled 3.note");
}

TEST(TodayTitle, FormatsAndFallbacks)
{
    std::tm day {};
    // tm_year counts from 1900 and tm_mon from 0, so this day is 2025-03-07, a Friday. Blank or
    // invalid formats fall back to the ISO date. The slashes in "%d/%m/%Y" do not survive into the
    // title, and the title text follows after one space.
    day.tm_year = 125, day.tm_mon = 2, day.tm_mday = 7, day.tm_wday = 5;
    EXPECT_EQ(today_title_at("Lecture 3", std::nullopt, day), "2025-03-07 Lecture 3");
    EXPECT_EQ(today_title_at("", std::string("%d/%m/%Y"), day), "07032025");
    EXPECT_EQ(today_title_at("", std::string("   "), day), "2025-03-07");
    EXPECT_EQ(today_title_at("", std::string("%Q"), day), "2025-03-07");
    EXPECT_EQ(today_title_at("", std::string("%"), day), "2025-03-07");
    EXPECT_EQ(today_title_at("x", std::string("%a %d"), day), "Fri 07 x");
}

TEST(CompanionBase, Suffixes)
{
    // An Exercises or tutorial suffix after a spaced hyphen or dash is cut off in any letter case,
    // and the rest is lowercased. A hyphen with no spaces, or a double space, keeps the whole
    // title.
    EXPECT_EQ(companion_base_name("Analysis 1 \xE2\x80\x93 Exercises"), "analysis 1");
    EXPECT_EQ(companion_base_name("analysis 1 - tutorial"), "analysis 1");
    EXPECT_EQ(companion_base_name("Mechanics - TUTORIALS"), "mechanics");
    EXPECT_EQ(companion_base_name("Analysis 1-Exercises"), "analysis 1-exercises");
    EXPECT_EQ(companion_base_name("Analysis 1 -  Exercises"), "analysis 1 -  exercises");
    // Outer spaces are trimmed and Ü is lowercased to ü, but this German suffix stays in the name.
    EXPECT_EQ(companion_base_name("  Physik \xE2\x80\x93 \xC3\x9C"
                                  "bungen "),
        "physik \xE2\x80\x93 \xC3\xBC"
        "bungen");
    // The root path has no file name, so its base is empty.
    EXPECT_EQ(companion_base_of_file("/"), "");
}

TEST(SmallTextFunctions, OrderAndTaking)
{
    // The order ignores letter case, and a prefix sorts before the longer name.
    EXPECT_TRUE(name_order("apple", "Banana"));
    EXPECT_TRUE(name_order("ab", "abc"));
    EXPECT_FALSE(name_order("B", "a"));
    EXPECT_TRUE(is_invalid_name_char(U'?'));
    EXPECT_FALSE(is_invalid_name_char(U'\0'));
    // take_chars counts characters, not bytes. take_ascii_alnum skips leading punctuation, stops
    // at the first other character, and gives nothing for non-ASCII letters.
    EXPECT_EQ(take_chars("h\xC3\xA4llo", 2), "h\xC3\xA4");
    EXPECT_EQ(take_ascii_alnum(".Jpeg!", 8), "Jpeg");
    EXPECT_EQ(take_ascii_alnum("\xC3\xA4\xC3\xB6", 8), "");
}
