/*
 * Tests the path helpers: extension_of takes the text after the last dot of the final component,
 * classify_path picks a PathKind by the first rule that applies, and existing_files narrows a list
 * of paths to existing regular files.
 */
#include "src/shell_open/path_kinds.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tn::shell_open {
namespace {

TEST(ShellOpenPathKinds, ExtensionOfTheLastComponent)
{
    struct Case {
        std::string_view path;
        std::string_view extension;
    };
    // A leading dot alone, "." and ".." give no extension; a dot in a parent folder does not
    // count; one trailing slash is ignored; case is kept.
    const Case cases[] = {
        { "/a/b.note", "note" },
        { "b.NOTE", "NOTE" },
        { "/a/b.note.bak", "bak" },
        { "/a/.note", "" },
        { "/a/..", "" },
        { "/a/.", "" },
        { "/a/b", "" },
        { "/a.d/b", "" },
        { "/a/b.note/", "note" },
        { "", "" },
        { "/", "" },
        { "a..note", "note" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(extension_of(c.path), c.extension) << c.path;
}

TEST(ShellOpenPathKinds, FirstRuleThatAppliesWins)
{
    testing::TempFolder folder;
    std::filesystem::create_directories(folder / "book");
    std::ofstream(folder / "book" / ".notebook_data") << "{}";
    std::filesystem::create_directories(folder / "x.note");
    std::filesystem::create_directories(folder / "fake" / ".notebook_data");
    std::ofstream(folder / "text.txt") << "hi";
    std::filesystem::create_directory_symlink(folder / "book", folder / "link-to-book");
    std::filesystem::create_symlink(folder / "nowhere", folder / "dangling");

    struct Case {
        std::filesystem::path path;
        PathKind kind;
    };
    // Rule order: a folder holding a .notebook_data file is a notebook, any other folder is a
    // folder, a name ending exactly in .note is a note even if absent, another existing entry is
    // other, and anything else, including a dangling link or an empty path, is missing.
    const Case cases[] = {
        { folder / "book", PathKind::Notebook },
        { folder / "link-to-book", PathKind::Notebook }, // links are followed
        { folder / "x.note", PathKind::Folder }, // a folder is never a note
        { folder / "fake", PathKind::Folder }, // the marker must be a file
        { folder / "a.note", PathKind::Note }, // whether or not it exists
        { folder / "a.NOTE", PathKind::Missing }, // the extension is exact
        { folder / "text.txt", PathKind::Other },
        { folder / "dangling", PathKind::Missing },
        { "", PathKind::Missing },
    };
    // Names are compared instead of enum values so a failure prints readable kinds.
    for (const Case& c : cases)
        EXPECT_EQ(path_kind_name(classify_path(c.path.string())), path_kind_name(c.kind)) << c.path;
}

TEST(ShellOpenPathKinds, ExistingFilesKeepOrderAndDuplicatesButNotFolders)
{
    testing::TempFolder folder;
    std::ofstream(folder / "a.pdf") << "x";
    std::filesystem::create_directories(folder / "dir");
    std::string file = (folder / "a.pdf").string();
    // The folder and the missing path are dropped; the file given twice stays twice, in input
    // order.
    EXPECT_EQ(existing_files({ (folder / "dir").string(), file, (folder / "none").string(), file }),
        (std::vector<std::string> { file, file }));
    EXPECT_TRUE(existing_files({}).empty());
}

} // namespace
} // namespace tn::shell_open
