/*
 * Tests the file-level Markdown import. It checks that the title comes from the header or else
 * from the file name, that an existing note is never overwritten, that a byte order mark changes
 * nothing, that failed imports leave the destination empty, and that a broken geometry block gives
 * a warning rather than an error. Each test imports into a fresh TempFolder. Where the content
 * matters, it reads the written note back with read_note_bounded.
 */
#include "src/md_import/import_markdown.h"

#include "src/note/note_archive.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tn::md_import {
namespace {

namespace fs = std::filesystem;

fs::path fixture(const std::string& name)
{
    // Fixture names are resolved against the TN_MARKDOWN_FIXTURES directory macro.
    return fs::path(TN_MARKDOWN_FIXTURES) / name;
}

size_t entries(const fs::path& folder)
{
    // Counts every entry directly inside folder, files and folders alike, without recursion.
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ImportTitle, HeaderElseStemWithoutAi)
{
    // A header title is trimmed. A blank or absent header falls back to the stem with a trailing
    // ".ai" removed, and only in lower case, so "lecture.AI.md" keeps ".AI". A path with no usable
    // name ("/x/.." or "") gives "Imported".
    EXPECT_EQ(import_title(std::string("  Week 3 "), "/x/notes.md"), "Week 3");
    EXPECT_EQ(import_title(std::string("   "), "/x/notes.ai.md"), "notes");
    EXPECT_EQ(import_title(std::nullopt, "/x/lecture.AI.md"), "lecture.AI");
    EXPECT_EQ(import_title(std::nullopt, "/x/.ai.md"), "");
    EXPECT_EQ(import_title(std::nullopt, "/x/README"), "README");
    EXPECT_EQ(import_title(std::nullopt, "/x/.."), "Imported");
    EXPECT_EQ(import_title(std::nullopt, ""), "Imported");
}

TEST(ImportMarkdown, NamesAreFreeAndFollowTheHeader)
{
    testing::TempFolder dest;
    auto first = import_markdown(fixture("notes.ai.md"), dest.path());
    ASSERT_TRUE(first.is_ok()) << first.error().text();
    EXPECT_EQ(first->path, (dest.path() / "notes.note").string());
    EXPECT_TRUE(first->warnings.empty());
    // Importing the same source again picks the next free name, with " (2)" before the extension.
    auto second = import_markdown(fixture("notes.ai.md"), dest.path());
    ASSERT_TRUE(second.is_ok());
    EXPECT_EQ(second->path, (dest.path() / "notes (2).note").string());
    auto week = import_markdown(fixture("week3_bom.md"), dest.path());
    ASSERT_TRUE(week.is_ok());
    EXPECT_EQ(week->path, (dest.path() / "Week 3.note").string());
    // An empty title falls back to the cleaned name.
    fs::path nameless = dest.path() / "src" / ".ai.md";
    fs::create_directories(nameless.parent_path());
    std::ofstream(nameless) << "text";
    auto untitled = import_markdown(nameless, dest.path());
    ASSERT_TRUE(untitled.is_ok());
    // import_title gives "" for this path, and import_markdown then names the file "Untitled".
    EXPECT_EQ(untitled->path, (dest.path() / "Untitled.note").string());
}

TEST(ImportMarkdown, ByteOrderMarkChangesNothing)
{
    testing::TempFolder dest;
    auto with = import_markdown(fixture("week3_bom.md"), dest.path() / "a");
    auto without = import_markdown(fixture("week3.md"), dest.path() / "b");
    ASSERT_TRUE(with.is_ok() && without.is_ok());
    auto a = note::read_note_bounded(with->path);
    auto b = note::read_note_bounded(without->path);
    ASSERT_TRUE(a.is_ok() && b.is_ok());
    EXPECT_EQ(a->document.canvas, b->document.canvas);
    EXPECT_EQ(a->document.meta.created, b->document.meta.created);
    EXPECT_EQ(fs::path(with->path).filename(), fs::path(without->path).filename());
}

TEST(ImportMarkdown, FailuresWriteNothing)
{
    testing::TempFolder dest;
    struct Case {
        const char* source;
        const char* error;
    };
    // One bad encoding, one file with marks but no header, and one missing source; each error text
    // must match exactly.
    const Case cases[] = {
        { "latin1.md", "stream did not contain valid UTF-8" },
        { "no_header.md", "This Markdown file has Tessarine marks but no header, so it was not imported." },
        { "missing.md", "No such file or directory (os error 2)" },
    };
    for (const Case& c : cases) {
        auto result = import_markdown(fixture(c.source), dest.path());
        ASSERT_TRUE(result.is_error()) << c.source;
        EXPECT_EQ(result.error().text(), c.error);
    }
    // After all three failures, the destination has no entries at all.
    EXPECT_EQ(entries(dest.path()), 0u);
}

TEST(ImportMarkdown, UnreadableGeometryStillWritesTheNote)
{
    testing::TempFolder dest;
    auto result = import_markdown(fixture("bad_geometry.md"), dest.path());
    ASSERT_TRUE(result.is_ok()) << result.error().text();
    EXPECT_EQ(result->path, (dest.path() / "Broken block.note").string());
    // The warning names the drawing that was dropped, but the text object t1 is still written and
    // readable.
    EXPECT_EQ(result->warnings,
        (std::vector<std::string> { "The geometry block could not be read, so positions and drawings may be "
                                    "missing. Drawings left out: d1." }));
    auto note = note::read_note_bounded(result->path);
    ASSERT_TRUE(note.is_ok());
    ASSERT_EQ(note->document.canvas.objects.readable.size(), 1u);
    EXPECT_EQ(std::get<note::TextObject>(note->document.canvas.objects.readable[0]).id, "t1");
}

} // namespace
} // namespace tn::md_import
