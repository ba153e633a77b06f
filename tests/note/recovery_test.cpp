/*
 * Tests recovery files: how a note path maps to a recovery file name and key, which files
 * list_recovery keeps, deletes or moves aside, and how recover_note restores one. Each test uses a
 * fixture that points the three profile environment variables into a temporary folder before
 * app_paths() is read, so every recovery file lands there. The write helper stores a recovery
 * payload built from the fixture note JSON. It returns the file name that recovery_file_name
 * derives for the same path.
 */
#include "note/zip_fixture.h"
#include "src/note/note_archive.h"
#include "src/note/note_save.h"
#include "src/note/recovery.h"
#include "support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace tn;

namespace {

class Recovery : public ::testing::Test {
protected:
    tn::testing::TempFolder m_folder;
    tn::testing::ScopedEnv m_appdata { "APPDATA", (m_folder.path() / "ad").string() };
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder.path() / "la").string() };
    tn::testing::ScopedEnv m_profile { "USERPROFILE", (m_folder.path() / "up").string() };
    // Members initialize in declaration order, so the three ScopedEnv overrides are already in
    // place when app_paths() resolves the folders.
    state::AppState m_paths = state::app_paths();

    note::NotePayload payload_for(const fs::path& note_path)
    {
        note::NotePayload payload;
        payload.path = note_path.string();
        payload.display_title = "T";
        payload.doc = note::parse_note_json(tn::testing::note_json_text()).release_value();
        return payload;
    }
    fs::path write(const fs::path& note_path)
    {
        EXPECT_TRUE(note::write_recovery(m_paths, note_path.string(), payload_for(note_path)));
        // The name is computed separately from write_recovery, so later checks only hold if
        // write_recovery used that same name.
        return note::recovery_file_name(m_paths.recovery, note_path.string());
    }
};

} // namespace

TEST_F(Recovery, KeysAreTheExactPathText)
{
    // Paths that differ only in letter case get different names, while the same text gives the
    // same name.
    EXPECT_NE(note::recovery_file_name("/r", "/n/a.note"), note::recovery_file_name("/r", "/N/a.note"));
    EXPECT_EQ(note::recovery_file_name("/r", "/n/a.note"), note::recovery_file_name("/r", "/n/a.note"));
    // Empty, spaced, suffixed and short keys are all rejected with one message; the accepted key
    // below is forty hex digits.
    for (const char* bad : { "", "12 34", "abc.json", "xyz" })
        EXPECT_EQ(note::recovery_file_for_key("/r", bad).error().text(), "bad recovery key") << bad;
    EXPECT_TRUE(note::recovery_file_for_key("/r", "ABCDEF0123456789ABCDEF0123456789ABCDEF01"));
}

TEST_F(Recovery, ListingKeepsUnsavedWorkAndMovesGarbageAside)
{
    fs::create_directories(m_folder / "nb");
    fs::path saved_later = m_folder / "nb/later.note";
    tn::testing::write_zip(saved_later, { { "note.json", tn::testing::note_json_text() } });
    fs::path later_file = write(saved_later);
    // The note changed after its recovery file: still listed.
    fs::last_write_time(later_file, fs::file_time_type::clock::now() - std::chrono::hours(1));

    // These notes sit in a folder that was never created, and their recovery files are aged 29 and
    // 31 days. Only the younger one survives listing, so the age cut-off falls between the two.
    fs::path gone_recent = write(m_folder / "gone/recent.note");
    fs::last_write_time(gone_recent, fs::file_time_type::clock::now() - std::chrono::hours(24 * 29));
    fs::path gone_old = write(m_folder / "gone/old.note");
    fs::last_write_time(gone_old, fs::file_time_type::clock::now() - std::chrono::hours(24 * 31));
    // An unparseable .json file is renamed with a .corrupt- suffix. A file with an upper-case
    // .JSON extension is not treated as a recovery file and stays put.
    std::ofstream(m_paths.recovery / "0123.json") << "not a payload";
    std::ofstream(m_paths.recovery / "notes.JSON") << "ignored";

    auto entries = note::list_recovery(m_paths);
    ASSERT_EQ(entries.size(), 2u);
    // The expected order puts the one-hour-old recovery file before the 29-day-old one. Both
    // exists and folder are true only for the note saved in the created folder.
    EXPECT_EQ(entries[0].path, saved_later.string());
    EXPECT_TRUE(entries[0].exists);
    EXPECT_TRUE(entries[0].folder);
    EXPECT_EQ(entries[1].path, (m_folder / "gone/recent.note").string());
    EXPECT_FALSE(entries[1].exists);
    EXPECT_FALSE(entries[1].folder);
    EXPECT_FALSE(fs::exists(gone_old));
    EXPECT_TRUE(fs::exists(m_paths.recovery / "notes.JSON"));
    EXPECT_FALSE(fs::exists(m_paths.recovery / "0123.json"));
    size_t aside = 0;
    for (const auto& entry : fs::directory_iterator(m_paths.recovery))
        aside += entry.path().filename().string().starts_with("0123.json.corrupt-") ? 1 : 0;
    EXPECT_EQ(aside, 1u);
}

TEST_F(Recovery, RecoveringIntoAGoneFolderTakesTheNextFreeName)
{
    // USERPROFILE points at up, so this is where a note whose folder is gone gets recovered.
    fs::path recovered = m_folder / "up/Documents/Tessarine/Recovered";
    fs::create_directories(recovered);
    std::ofstream(recovered / "a.note") << "taken";
    write(m_folder / "gone/a.note");
    std::string key = note::recovery_file_name(m_paths.recovery, (m_folder / "gone/a.note").string()).stem().string();
    auto result = note::recover_note(m_paths, key);
    ASSERT_TRUE(result) << result.error().text();
    // A.note is already taken there, so the recovered name gets the suffix (2).
    EXPECT_EQ(result.value().path, (recovered / "a (2).note").string());
    EXPECT_FALSE(result.value().notebook);
    EXPECT_TRUE(note::load_note(result.value().path));
    // Recovering consumes the recovery file, leaving nothing to list.
    EXPECT_TRUE(note::list_recovery(m_paths).empty());
}
