/*
 * Exercises the uninstall side: which file names count as the program's own, how wipe clears Home
 * items, the notes folder and the app folder, how Home items are read back from a JSON file, and
 * when start_uninstaller hands off to an "uninstall" program placed beside the executable. Each
 * wipe test builds a tree in a TempFolder, fills a WipeTargets, calls wipe once and then checks
 * which paths survive. The uninstaller tests first use FakeProcesses, which records each start
 * request, and then the real POSIX launcher running a shell script.
 */
#include "src/platform/process.h"
#include "src/uninstall/uninstaller.h"
#include "src/uninstall/wipe.h"

#include "support/fake_processes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace tn::uninstall {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Creates any missing parent folders first, so callers can name deep paths such as
// book/week2/b.note directly; the file gets one byte so it is not empty.
void touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Wraps a path as a Home notebook item, the form WipeTargets.home_items holds; note below does the
// same for a single note.
HomeItem notebook(const fs::path& path)
{
    return HomeItem { HomeNotebook { path.string() } };
}
HomeItem note(const fs::path& path)
{
    return HomeItem { HomeNote { path.string() } };
}

TEST(UninstallWipe, OwnedFileNames)
{
    // Names ending in ".note" in any letter case with something before the dot count, as does the
    // exact name ".notebook_data".
    for (std::string name : { "a.note", "A.NOTE", "x.y.Note", ".notebook_data" })
        EXPECT_TRUE(is_owned_file_name(name)) << name;
    // A bare ".note" has nothing before the extension, "a.note.bak" and "a.notes" end differently,
    // and "notebook_data" lacks the leading dot, so none of these are owned.
    for (std::string name : { "photo.jpg", ".note", "a.note.bak", "notebook_data", "a.notes", "note" })
        EXPECT_FALSE(is_owned_file_name(name)) << name;
}

TEST(UninstallWipe, ANotebookOnHomeLosesItsNotesButKeepsOtherFiles)
{
    TempFolder folder;
    fs::path book = folder / "Course";
    touch(book / ".notebook_data");
    touch(book / "lecture 1.note");
    touch(book / "photo.jpg");
    touch(book / "week2" / "b.note"); // a subfolder left empty goes
    touch(book / "slides" / "c.note"); // one with other files stays
    touch(book / "slides" / "deck.pdf");
    fs::create_directories(book / "empty"); // an empty folder we did not empty stays

    WipeTargets targets;
    targets.home_items = { notebook(book) };
    wipe(targets);

    // Only owned files are removed, and a subfolder goes only if the wipe itself emptied it:
    // "week2" goes, "slides" keeps deck.pdf, and "empty" stays because it was empty beforehand.
    EXPECT_TRUE(fs::exists(book / "photo.jpg"));
    EXPECT_TRUE(fs::exists(book / "slides" / "deck.pdf"));
    EXPECT_TRUE(fs::exists(book / "empty"));
    EXPECT_FALSE(fs::exists(book / ".notebook_data"));
    EXPECT_FALSE(fs::exists(book / "lecture 1.note"));
    EXPECT_FALSE(fs::exists(book / "slides" / "c.note"));
    EXPECT_FALSE(fs::exists(book / "week2"));
}

TEST(UninstallWipe, LinksAreNeverFollowed)
{
    TempFolder folder;
    fs::path elsewhere = folder / "elsewhere";
    touch(elsewhere / "precious.note");
    fs::path book = folder / "book";
    touch(book / "a.note");
    // Three links: a folder link and a file link inside the notebook, and a folder link that is
    // used as a Home item itself.
    fs::create_directory_symlink(elsewhere, book / "linked-folder");
    fs::create_symlink(elsewhere / "precious.note", book / "linked.note");
    fs::create_directory_symlink(elsewhere, folder / "home-link");

    WipeTargets targets;
    // A Home item that is itself a link, and a notebook holding links.
    targets.home_items = { notebook(folder / "home-link"), notebook(book) };
    wipe(targets);

    // The note behind the links survives and the links inside the notebook are left in place,
    // while the notebook's own a.note goes.
    EXPECT_TRUE(fs::exists(elsewhere / "precious.note"));
    EXPECT_TRUE(fs::is_symlink(book / "linked.note"));
    EXPECT_TRUE(fs::is_symlink(book / "linked-folder"));
    EXPECT_FALSE(fs::exists(book / "a.note"));
}

TEST(UninstallWipe, NotesGroupsMissingItemsNotesFolderAndAppFolder)
{
    TempFolder folder;
    fs::path loose = folder / "desk" / "loose.note";
    fs::path not_a_note = folder / "desk" / "report.pdf";
    fs::path grouped = folder / "grouped";
    touch(loose);
    touch(not_a_note);
    touch(grouped / ".notebook_data");
    fs::path notes = folder / "Documents" / "Tessarine";
    touch(notes / "Inbox" / "n.note");
    touch(notes / "Inbox" / "scan.png");
    fs::path app = folder / "appdata" / "Tessarine";
    touch(app / "settings.json");
    touch(app / "backups" / "old.note");

    HomeGroup group;
    group.name = "Term";
    // gone.note and missing.note are never created, so the wipe has to skip absent items and still
    // handle the rest of the list.
    group.items = { notebook(grouped), note(folder / "gone.note") };
    WipeTargets targets;
    targets.home_items = { note(folder / "missing.note"), HomeItem { group }, note(loose), note(not_a_note) };
    targets.notes_folder = notes;
    targets.app_folder = app;
    wipe(targets);

    EXPECT_FALSE(fs::exists(loose));
    EXPECT_TRUE(fs::exists(not_a_note)); // a Home note item that is no note is not ours
    // The grouped notebook held only its .notebook_data, so once that goes its folder is empty and
    // is removed as well.
    EXPECT_FALSE(fs::exists(grouped));
    EXPECT_FALSE(fs::exists(notes / "Inbox" / "n.note"));
    // In the notes folder only .note files go; the app folder is removed whole, including files
    // such as settings.json that are not notes.
    EXPECT_TRUE(fs::exists(notes / "Inbox" / "scan.png"));
    EXPECT_FALSE(fs::exists(app));
}

TEST(UninstallWipe, HomeItemsComeFromHomeJsonAndADamagedFileGivesNone)
{
    TempFolder folder;
    // Three items: a note, one of unknown kind and a group holding a notebook; the unknown one is
    // dropped, leaving two.
    std::ofstream(folder / "home.json") << R"({"version":1,"items":[{"kind":"note","path":"/a.note"},{"kind":"bogus"},)"
                                        << R"({"kind":"group","name":"g","items":[{"kind":"notebook","path":"/b"}]}]})";
    auto items = load_home_items(folder / "home.json");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::get<HomeNote>(items[0].kind).path, "/a.note");
    EXPECT_EQ(std::get<HomeNotebook>(std::get<HomeGroup>(items[1].kind).items[0].kind).path, "/b");

    // Unfinished JSON and a file that does not exist both yield an empty list rather than an
    // error.
    std::ofstream(folder / "broken.json") << "{\"items\": [";
    EXPECT_TRUE(load_home_items(folder / "broken.json").empty());
    EXPECT_TRUE(load_home_items(folder / "absent.json").empty());
}

TEST(Uninstaller, AnswersUninstallerOnlyWhenItStarted)
{
    TempFolder folder;
    fs::path program = folder / "tessarine";
    testing::FakeProcesses processes;

    // No "uninstall" file exists beside the program yet, and in the second call the executable's
    // path is itself an error, so nothing is started and both answers are kPortable.
    EXPECT_EQ(start_uninstaller(program, processes), kPortable);
    EXPECT_EQ(start_uninstaller(Error("no /proc"), processes), kPortable);
    EXPECT_TRUE(processes.calls.empty());

    touch(folder / "uninstall");
    // Once the file exists it is started with no arguments and without waiting for it to finish.
    EXPECT_EQ(start_uninstaller(program, processes), kStartedUninstaller);
    ASSERT_EQ(processes.calls.size(), 1u);
    EXPECT_EQ(processes.calls[0].program, (folder / "uninstall").string());
    EXPECT_TRUE(processes.calls[0].arguments.empty());
    EXPECT_FALSE(processes.calls[0].waited);

    // A start that fails also falls back to kPortable.
    processes.start_failure = "Permission denied (os error 13)";
    EXPECT_EQ(start_uninstaller(program, processes), kPortable);
}

TEST(Uninstaller, StartsTheRealProgramBesideTheExecutable)
{
    TempFolder folder;
    fs::path marker = folder / "ran";
    fs::path script = folder / "uninstall";
    std::ofstream(script) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    auto& processes = *platform::posix_processes();

    // Not executable: the start fails, and the front end is told "portable".
    EXPECT_EQ(start_uninstaller(folder / "tessarine", processes), kPortable);

    // owner_all sets the owner's read, write and execute bits, so the script can now run.
    fs::permissions(script, fs::perms::owner_all);
    EXPECT_EQ(start_uninstaller(folder / "tessarine", processes), kStartedUninstaller);
    // The script runs on its own, so the test polls for its marker up to 300 times 10 ms, about 3
    // seconds.
    for (int i = 0; i < 300 && !fs::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(marker));
}

} // namespace
} // namespace tn::uninstall
