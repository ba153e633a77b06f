/*
 * Checks how a command-line argument becomes a pending note to open. clean_argument trims it, and
 * is_note_or_notebook decides by name and, for folders, by contents. first_note_argument picks the
 * first argument that qualifies, and PendingOpen holds it for one take.
 */
#include "src/commands/pending_open.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tn::commands {
namespace {

TEST(CommandsPendingOpen, CleansWhiteSpaceThenQuotes)
{
    // White space is trimmed before quotes, so spaces inside the quotes survive, and quotes in the
    // middle of a path stay.
    EXPECT_EQ(clean_argument("  \"\"/a b/x.note\" \n"), "/a b/x.note");
    EXPECT_EQ(clean_argument("\" /a/x.note \""), " /a/x.note ");
    EXPECT_EQ(clean_argument("\xC2\xA0/a/x.note\xE3\x80\x80"), "/a/x.note");
    EXPECT_EQ(clean_argument("/a/\"q\".note"), "/a/\"q\".note");
}

TEST(CommandsPendingOpen, NamesNotesAndNotebooksByTheirNames)
{
    struct Case {
        const char* text;
        bool qualifies;
    };
    // Names count regardless of case and need not exist on disk; a bare extension, a leading dash,
    // an extra suffix or empty text do not qualify.
    for (const Case& c : { Case { "/missing/lecture.note", true }, Case { "C.NOTE", true },
             Case { "/a/x.note.bak", false }, Case { "/a/.note", false }, Case { "-x.note", false }, Case { "", false },
             Case { "/a/.NOTEBOOK_DATA", true }, Case { "/a/.notebook_data/", true }, Case { "/a/b.txt", false } }) {
        EXPECT_EQ(is_note_or_notebook(c.text), c.qualifies) << c.text;
    }
}

TEST(CommandsPendingOpen, FolderQualifiesOnlyWithADataFile)
{
    testing::TempFolder temp;
    const std::filesystem::path& root = temp.path();
    std::filesystem::create_directories(root / "with");
    std::filesystem::create_directories(root / "folder-only" / ".notebook_data");
    std::ofstream(root / "with" / ".notebook_data") << "{}";
    // A folder counts only when the .notebook_data inside it is a file, not a folder of that name.
    EXPECT_TRUE(is_note_or_notebook((root / "with").string()));
    EXPECT_FALSE(is_note_or_notebook((root / "folder-only").string()));
    // The flag is skipped, and the quoted folder path qualifies after cleaning and comes before
    // /b.note, so it is picked.
    EXPECT_EQ(
        first_note_argument({ "--flag", "\"" + (root / "with").string() + "\"", "/b.note" }), (root / "with").string());
}

TEST(CommandsPendingOpen, TakeEmptiesAndReplaceOverwrites)
{
    PendingOpen pending(std::string("/a.note"));
    // replace overwrites the path given at construction.
    pending.replace("/b.note");
    EXPECT_EQ(pending.take(), "/b.note");
    EXPECT_EQ(pending.take(), std::nullopt);
}

} // namespace
} // namespace tn::commands
