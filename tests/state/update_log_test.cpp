/*
 * Tests version comparison and the update-notes log kept in updates.json. `compare_versions` is
 * checked case by case against expected signs. The `UpdateNotes` fixture fills the app paths and
 * writes raw log text. `record_update_note`, `update_note_history`, `read_update_log` and
 * `take_update_announcement` are then combined to check what each keeps. That covers dropping
 * notes from before 1.2.0, one note per version with at most forty, pending notes cleared only by
 * matching blanks, announcement only by the matching running version, and a damaged file read as
 * empty.
 */
#include "src/state/update_log.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tn::state {
namespace {

namespace fs = std::filesystem;

struct VersionCase {
    const char* a;
    const char* b;
    // The expected sign of the comparison: -1, 0 or 1.
    int order;
};

TEST(CompareVersions, OrdersNumericPieces)
{
    // Missing pieces count as zero. Leading v's and spaces are ignored. Pieces compare as numbers,
    // so 10 beats 9, and a suffix after the numbers ranks above none. Non-numeric text counts as
    // zero.
    const VersionCase cases[] = {
        { "1.2", "1.2.0", 0 },
        { "v1.3.28", "1.3.28", 0 },
        { " VV1.3.28 ", "1.3.28", 0 },
        { "1.10", "1.9", 1 },
        { "1.2.0-rc1", "1.2.0", 1 },
        { "abc", "0", 0 },
        { "", "0.0", 0 },
        { "v2", "1.99.99", 1 },
        { "1.99999999999999999999", "1.0", 0 }, // too large for 64 bits: 0
        { "1.2", "1.3", -1 },
    };
    for (const auto& c : cases) {
        auto order = compare_versions(c.a, c.b);
        // Only the sign of the result is compared, so any magnitude passes.
        int got = order < 0 ? -1 : order > 0 ? 1 : 0;
        EXPECT_EQ(got, c.order) << c.a << " vs " << c.b;
    }
}

class UpdateNotes : public ::testing::Test {
protected:
    UpdateNotes()
    {
        paths.root = folder / "app";
        paths.icons = paths.root / "icons";
        paths.recovery = paths.root / "recovery";
        paths.backups = paths.root / "backups";
        paths.index = paths.root / "index";
    }
    fs::path file() const { return paths.root / "updates.json"; }
    void write(const std::string& text)
    {
        fs::create_directories(paths.root);
        std::ofstream(file()) << text;
    }
    std::vector<std::string> versions()
    {
        std::vector<std::string> out;
        // Gathers the versions in the order the history returns them.
        for (const auto& note : update_note_history(paths))
            out.push_back(note.version);
        return out;
    }

    testing::TempFolder folder;
    AppState paths;
};

TEST_F(UpdateNotes, NotesBefore120AreDroppedAndTheFileRewritten)
{
    // The pending 1.1.9 and the history entry 1.1.5 are both older than 1.2.0.
    write(R"({"pending":{"version":"1.1.9","notes":"n","date":"d"},"history":[)"
          R"({"version":"1.3.0","notes":"n","date":"d"},{"version":"1.1.5","notes":"n","date":"d"},)"
          R"({"version":"1.2.0","notes":"n","date":"d"}]})");
    // Both old notes are dropped, and the file on disk no longer holds 1.1.5.
    EXPECT_EQ(versions(), (std::vector<std::string> { "1.3.0", "1.2.0" }));
    auto log = read_update_log(paths);
    EXPECT_FALSE(log.pending);
    std::ifstream in(file());
    std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text.find("1.1.5"), std::string::npos);
}

TEST_F(UpdateNotes, HistoryKeepsOneNotePerVersionAndAtMostForty)
{
    ASSERT_TRUE(record_update_note(paths, "1.3.1", "first", "d"));
    // Recording the same version again replaces its notes instead of adding a second entry.
    ASSERT_TRUE(record_update_note(paths, "1.3.1", "second", "d"));
    auto history = update_note_history(paths);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].notes, "second");
    // The notes for 2.0.0 through 2.0.40 plus 1.3.1 make 42; keeping the newest forty drops 1.3.1
    // and 2.0.0.
    for (int i = 0; i < 41; ++i)
        ASSERT_TRUE(record_update_note(paths, "2.0." + std::to_string(i), "n", "d"));
    auto all = versions();
    ASSERT_EQ(all.size(), 40u);
    EXPECT_EQ(all.front(), "2.0.40");
    EXPECT_EQ(all.back(), "2.0.1");
}

TEST_F(UpdateNotes, BlankNotesOnlyClearTheSamePendingVersion)
{
    ASSERT_TRUE(record_update_note(paths, "1.4.0", "n", "d"));
    // Blank notes for a different version leave the pending 1.4.0 note alone.
    ASSERT_TRUE(record_update_note(paths, "1.4.1", "", "d"));
    EXPECT_TRUE(read_update_log(paths).pending);
    // Whitespace-only notes count as blank. For the pending version they clear it while its
    // history entry stays.
    ASSERT_TRUE(record_update_note(paths, "1.4.0", "  ", "d"));
    EXPECT_FALSE(read_update_log(paths).pending);
    EXPECT_EQ(versions().size(), 1u);
    // A version that is only spaces records nothing.
    ASSERT_TRUE(record_update_note(paths, "   ", "n", "d"));
    EXPECT_EQ(versions().size(), 1u);
}

TEST_F(UpdateNotes, AnnouncedOnlyByTheVersionItDescribes)
{
    ASSERT_TRUE(record_update_note(paths, "1.4.0", "later", "d"));
    // The running version is older than the pending note, so the note is not announced yet.
    EXPECT_FALSE(take_update_announcement(paths, "1.3.28").value());
    EXPECT_TRUE(read_update_log(paths).pending) << "a newer note waits";

    ASSERT_TRUE(record_update_note(paths, "1.3.0", "older", "d"));
    // The running version is newer than the pending note, so the note is discarded without being
    // announced.
    EXPECT_FALSE(take_update_announcement(paths, "1.3.28").value());
    EXPECT_FALSE(read_update_log(paths).pending) << "an older note is dropped unannounced";

    ASSERT_TRUE(record_update_note(paths, "1.3.28", "now", "d"));
    auto note = take_update_announcement(paths, "1.3.28").value();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->notes, "now");
    // Taking the announcement consumes it, so a second call finds nothing.
    EXPECT_FALSE(take_update_announcement(paths, "1.3.28").value());
}

TEST_F(UpdateNotes, DamagedFileReadsAsEmptyAndStaysUntilTheNextWrite)
{
    write("{broken");
    EXPECT_TRUE(versions().empty());
    // Reading does not move the damaged file aside; the next record replaces it.
    EXPECT_TRUE(fs::exists(file()));
    ASSERT_TRUE(record_update_note(paths, "1.3.5", "n", "d"));
    EXPECT_EQ(versions(), (std::vector<std::string> { "1.3.5" }));
}

} // namespace
} // namespace tn::state
