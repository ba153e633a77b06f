/*
 * Tests the notebook operations: creating, renaming, dating and deleting notes, setting a cover
 * and its icon, the picture helpers, home-list path matching and the recent-note listing. The
 * Notebooks fixture redirects the profile variables into a temporary folder. It installs one
 * Recorder as the git sync hooks, the trash and the folder-icon service, so each effect shows up
 * as a line in its calls list. Tests declared with plain TEST use neither and exercise pure
 * helpers only.
 */
#include "records/text/base64.h"
#include "src/atomic/atomic_write.h"
#include "src/note/git_sync_hooks.h"
#include "src/notebook/notebook_folder.h"
#include "src/notebook/notebook_ops.h"
#include "src/notebook/picture.h"
#include "src/platform/folder_icon.h"
#include "src/platform/installed.h"
#include "src/platform/trash.h"
#include "src/state/home_file.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tn;

namespace {

// Logs each hook, trash and icon call as a text line in calls, so tests can check both which
// effects happened and their order.
class Recorder final : public note::GitSyncHooks, public platform::Trash, public platform::FolderIcon {
public:
    void note_written(const std::string& path) override { calls.push_back("written " + path); }
    void note_renamed(const std::string& from, const std::string& to) override
    {
        calls.push_back("renamed " + from + " > " + to);
    }
    void note_deleted(const std::string& path) override { calls.push_back("deleted " + path); }
    Result<void> move_to_trash(const fs::path& path) override
    {
        // Refusing returns before logging, so a failed trash leaves no trash line.
        if (refuse)
            return Error("the trash is not available");
        calls.push_back("trash " + path.string());
        return {};
    }
    Result<void> set_folder_icon(const fs::path& folder, const fs::path& icon) override
    {
        // Only the icon's file name is logged, which keeps entries free of the temporary folder
        // path.
        calls.push_back("icon " + icon.filename().string());
        return {};
    }
    std::vector<std::string> calls;
    bool refuse = false;
};

class Notebooks : public ::testing::Test {
protected:
    tn::testing::TempFolder m_folder;
    tn::testing::ScopedEnv m_appdata { "APPDATA", (m_folder.path() / "ad").string() };
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder.path() / "la").string() };
    tn::testing::ScopedEnv m_profile { "USERPROFILE", (m_folder.path() / "up").string() };
    state::AppState m_paths = state::app_paths();
    // Declared before the installs so it exists when they are built; each ScopedInstall keeps it
    // installed for the fixture's lifetime.
    std::shared_ptr<Recorder> m_recorder = std::make_shared<Recorder>();
    platform::ScopedInstall<note::GitSyncHooks> m_git { m_recorder };
    platform::ScopedInstall<platform::Trash> m_trash { m_recorder };
    platform::ScopedInstall<platform::FolderIcon> m_icon { m_recorder };
};

std::string png_of(uint32_t width, uint32_t height)
{
    // Builds a uniform picture with three channels of value 200. The product is widened to size_t
    // before multiplying.
    notebook::Picture picture { width, height, 3, std::vector<uint8_t>(size_t(width) * height * 3, 200) };
    return notebook::encode_png(picture).release_value();
}

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(Notebooks, CreateNoteMakesAFolderANotebookAndTellsGitSync)
{
    fs::create_directories(m_folder / "plain");
    auto first = notebook::create_note(m_folder / "plain");
    auto second = notebook::create_note(m_folder / "plain");
    ASSERT_TRUE(first && second);
    // The second note in the same folder takes the next free numbered title.
    EXPECT_EQ(first.value().title, "Untitled");
    EXPECT_EQ(second.value().title, "Untitled 2");
    EXPECT_TRUE(second.value().empty_named);
    // Creating a note writes the default notebook record into the folder, turning it into a
    // notebook.
    EXPECT_EQ(slurp(m_folder / "plain/.notebook_data"), app::write_notebook_data_pretty(app::new_notebook_record()));
    // The hooks receive one git-sync notice per created note.
    EXPECT_EQ(m_recorder->calls.size(), 2u);
    EXPECT_EQ(notebook::create_note(m_folder / "missing").error().text(), "not a directory");
}

TEST_F(Notebooks, RenameNeverReplacesAndRenamingToTheSameNameDoesNothing)
{
    fs::create_directories(m_folder / "nb");
    std::ofstream(m_folder / "nb/Lecture.note") << "a";
    // The question mark is dropped, leaving the current name. The path therefore comes back
    // unchanged, and the hook still reports a rename onto itself.
    auto same = notebook::rename_note(m_paths, (m_folder / "nb/Lecture.note").string(), "Lecture?");
    EXPECT_EQ(same.value(), (m_folder / "nb/Lecture.note").string());
    EXPECT_EQ(m_recorder->calls.back(), "renamed " + same.value() + " > " + same.value());
    std::ofstream(m_folder / "nb/Other.note") << "b";
    // Rename_no_replace fails when the target exists and leaves the target's content alone.
    auto refused = notebook::rename_no_replace(m_folder / "nb/Lecture.note", m_folder / "nb/Other.note");
    ASSERT_FALSE(refused);
    EXPECT_EQ(slurp(m_folder / "nb/Other.note"), "b");
}

TEST_F(Notebooks, AddTodayTitleFollowsHomeLikeRename)
{
    fs::create_directories(m_folder / "nb");
    std::string path = (m_folder / "nb/Untitled 3.note").string();
    std::ofstream(path) << "a";
    app::HomeState home;
    home.items.push_back(HomeItem { HomeNote { path } });
    ASSERT_TRUE(state::write_home_state(m_paths.home, home));
    // This format gives a stem with a four-digit year, dash, two-digit month, dash and two-digit
    // day: 4+1+2+1+2 = 10 characters.
    auto renamed = notebook::add_today_title(m_paths, path, std::string("%Y-%m-%d"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(fs::path(renamed.value()).stem().string().size(), 10u);
    auto reloaded = state::load_home(m_paths).release_value();
    // The home entry that named the old path now names the renamed one.
    EXPECT_EQ(std::get<HomeNote>(reloaded.items[0].kind).path, renamed.value());
}

TEST_F(Notebooks, DeleteGoesToTheTrashOrFailsWithItsText)
{
    std::string path = (m_folder / "a.note").string();
    std::ofstream(path) << "a";
    m_recorder->refuse = true;
    // The trash's error text is passed through unchanged, and the file stays.
    EXPECT_EQ(notebook::delete_note(path).error().text(), "the trash is not available");
    EXPECT_TRUE(fs::exists(path));
    m_recorder->refuse = false;
    ASSERT_TRUE(notebook::delete_note(path));
    // After a successful trash, the git hook is told of the deletion last.
    EXPECT_EQ(m_recorder->calls.back(), "deleted " + path);
}

TEST_F(Notebooks, CoverOverCorruptDataMovesItAsideAndUnreadableDataWritesNothing)
{
    fs::create_directories(m_folder / "nb");
    // Unparseable data is moved aside under a .corrupt- name and replaced by a fresh record
    // holding the cover.
    std::ofstream(m_folder / "nb/.notebook_data") << "{broken";
    ASSERT_TRUE(notebook::set_notebook_cover(m_paths, m_folder / "nb", text::base64_encode(png_of(800, 400))));
    auto data = notebook::read_notebook_data(m_folder / "nb").release_value();
    ASSERT_TRUE(data.cover);
    // A fresh record has no separators.
    EXPECT_FALSE(data.separators);
    EXPECT_TRUE(app::is_cover_hash(data.cover->hash));
    EXPECT_TRUE(fs::exists(m_paths.icons / (data.cover->hash + ".ico")));
    size_t aside = 0;
    for (const auto& entry : fs::directory_iterator(m_folder / "nb"))
        aside += entry.path().filename().string().starts_with(".notebook_data.corrupt-") ? 1 : 0;
    EXPECT_EQ(aside, 1u);

    // Here .notebook_data is a directory, which can be neither read as data nor replaced, so
    // setting the cover fails and leaves it as it is.
    fs::create_directories(m_folder / "locked/.notebook_data");
    auto refused = notebook::set_notebook_cover(m_paths, m_folder / "locked", text::base64_encode(png_of(10, 10)));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(fs::is_directory(m_folder / "locked/.notebook_data"));

    // Bytes that are not an image fail with the decoding message.
    EXPECT_EQ(notebook::set_notebook_cover(m_paths, m_folder / "nb", text::base64_encode("plain text")).error().text(),
        "decode cover image");
}

TEST_F(Notebooks, ASyncedHashNeverNamesAFileOutsideTheIcons)
{
    // A hash from synced data that climbs out of the icons folder is not used as a file name.
    app::Cover cover { "", "../../evil" };
    fs::path icon = notebook::cover_icon_path(m_paths.icons, cover, "png bytes");
    EXPECT_EQ(icon.parent_path(), m_paths.icons);
    // The icon is named afresh instead: twenty characters long and directly inside the icons
    // folder.
    EXPECT_EQ(icon.filename().string().size(), 20u);
}

TEST(CoverIcon, IcoHeaderAndFitting)
{
    uint32_t w = 0, h = 0;
    // The scale 256/800 = 0.32 fits the long side, so 800 becomes 256 and 400 becomes 128.
    notebook::fit_size(800, 400, 256, w, h);
    EXPECT_EQ(w, 256u);
    EXPECT_EQ(h, 128u);
    // Smaller pictures are scaled up to the limit too.
    notebook::fit_size(100, 100, 256, w, h);
    EXPECT_EQ(w, 256u);
    // For a 10000 by 1 strip the scaled height would be 0.0512, and it is kept at one pixel.
    notebook::fit_size(10000, 1, 512, w, h);
    EXPECT_EQ(h, 1u);
    std::string ico = notebook::ico_from_png("PNGDATA", 256, 128);
    // This is the standard ICO header: a reserved zero, type 1 for icon, and one image.
    EXPECT_EQ(ico.substr(0, 6), std::string("\0\0\1\0\1\0", 6));
    // A width of 256 is stored as 0 in the one-byte field, while the height of 128 fits as it is.
    EXPECT_EQ(static_cast<uint8_t>(ico[6]), 0);
    EXPECT_EQ(static_cast<uint8_t>(ico[7]), 128);
    // Byte 14 holds the image size, 7 for the seven bytes of PNGDATA. Byte 18 holds the offset 22,
    // the 6-byte header plus the 16-byte entry, where the PNG data follows.
    EXPECT_EQ(static_cast<uint8_t>(ico[14]), 7);
    EXPECT_EQ(static_cast<uint8_t>(ico[18]), 22);
    EXPECT_EQ(ico.substr(22), "PNGDATA");
    // The text uses Windows-style CRLF line endings and puts icon index 0 after the path.
    EXPECT_EQ(platform::desktop_ini_text("C:\\i\\a.ico"), "[.ShellClassInfo]\r\nIconResource=C:\\i\\a.ico,0\r\n");
}

TEST(CoverIcon, ResizesKeepAFlatColour)
{
    notebook::Picture flat { 7, 5, 4, std::vector<uint8_t>(7 * 5 * 4, 77) };
    // A uniform colour must survive both an enlargement and a reduction exactly, which shows that
    // neither filter adds ringing or rounding drift.
    for (const auto& resized : { notebook::resize_lanczos3(flat, 256, 183), notebook::resize_area_average(flat, 3, 2) })
        for (uint8_t value : resized.pixels)
            ASSERT_EQ(value, 77);
}

TEST(HomePaths, ReplaceAtAnyDepthAndCompareKeys)
{
    std::vector<HomeItem> items { HomeItem { HomeNote { "/a" } },
        HomeItem { HomeGroup { "g", { HomeItem { HomeGroup { "h", { HomeItem { HomeNotebook { "/a" } } } } } } } } };
    // The path is replaced both at the top level and two groups deep. The second call finds no /a
    // left and returns false.
    EXPECT_TRUE(notebook::replace_home_path(items, "/a", "/b"));
    EXPECT_FALSE(notebook::replace_home_path(items, "/a", "/c"));
    // Both replaced entries name /b, which is reported once.
    EXPECT_EQ(notebook::home_item_paths(items), std::vector<std::string> { "/b" });
    // Keys lower-case the text, turn slashes into backslashes and drop a trailing separator, while
    // a bare drive gains one.
    EXPECT_EQ(notebook::path_compare_key("C:/Data/"), "c:\\data");
    EXPECT_EQ(notebook::path_compare_key("c:"), "c:\\");
    EXPECT_TRUE(notebook::path_is_within("C:\\Data\\Notes", "c:/data"));
    // Containment respects component boundaries, so DataX is not inside Data, and a path counts as
    // within itself.
    EXPECT_FALSE(notebook::path_is_within("C:\\DataX", "C:\\Data"));
    EXPECT_TRUE(notebook::path_is_within("C:", "C:"));
    std::vector<fs::path> roots { "D:\\A\\B", "D:\\A", "D:\\A", "E:\\" };
    EXPECT_EQ(notebook::outermost_roots(roots), (std::vector<fs::path> { "D:\\A", "E:\\" }));
}

TEST_F(Notebooks, RecentNotesNewestFirstWithinTheLimit)
{
    fs::create_directories(m_folder / "r");
    for (int i = 0; i < 5; ++i) {
        fs::path note = m_folder / "r" / ("n" + std::to_string(i) + ".note");
        std::ofstream(note) << i;
        // Note i is 10 - i hours old, so n4 is the newest and n0 the oldest.
        fs::last_write_time(note, fs::file_time_type::clock::now() - std::chrono::hours(10 - i));
    }
    std::ofstream(m_folder / "r/x.txt") << "x";
    // The limit of 3 keeps n4, n3 and n2, and x.txt is skipped because it is not a note.
    auto recent = notebook::list_note_entries(m_folder / "r", 3);
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0].title, "n4");
    EXPECT_EQ(recent[2].title, "n2");
    // A path naming a single note yields that note alone, even with a limit of 0, while a missing
    // folder yields nothing.
    EXPECT_EQ(notebook::list_note_entries(m_folder / "r/n0.note", 0).size(), 1u);
    EXPECT_TRUE(notebook::list_note_entries(m_folder / "none", 3).empty());
}
