/*
 * Checks the note merge the sync runs as a merge driver at three levels: cli::merge_note called
 * directly on three note files, the same driver run by git during a real branch merge, and
 * recorded fixture folders whose merged output must match byte for byte. Each case writes base,
 * ours and theirs notes, merges into ours, and then compares either the objects of ours as "id@x"
 * strings or the exact error text. In the shown cases, merged objects follow our order with their
 * additions after them. A conflict leaves ours untouched, and its message starts with the path
 * label given to the merge, or with "note" when none is given.
 */
#include "gitsync/git_fixture.h"
#include "records/json/reader.h"
#include "src/archive/note_zip.h"
#include "src/atomic/atomic_write.h"
#include "src/atomic/sha256.h"
#include "src/cli/merge_note.h"
#include "src/gitsync/managed_files.h"
#include "src/note/note_archive.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;
using namespace tn;
using tn::testing::note_objects;
using tn::testing::text_object;
using tn::testing::write_note;

namespace {

// Hashes the file's bytes with SHA-256 as lower-case hex, so a test can tell whether a file was
// rewritten at all, not only whether its objects changed.
std::string file_hash(const fs::path& path)
{
    return atomic::hex_lower(atomic::sha256(atomic::read_file_bytes(path).value()));
}

using Objects = std::vector<std::string>;

// One table row holds the three sides as object texts, then either the expected merged objects or
// the exact conflict text; an empty conflict is what marks the row as a merge that must succeed.
struct MergeCase {
    const char* name;
    Objects base, ours, theirs;
    Objects expected; // "id@x" in order; empty with a conflict
    std::string conflict; // the error text, or empty for a merge
};

std::string obj(const char* id, int x)
{
    return text_object(id, x);
}

class MergeTable : public ::testing::TestWithParam<MergeCase> {
protected:
    tn::testing::TempFolder m_folder;
    // APPDATA points into the temp folder for each test, so whatever the merge reads or writes
    // there stays inside it.
    tn::testing::ScopedEnv m_appdata { "APPDATA", (m_folder.path() / "ad").string() };
};

TEST_P(MergeTable, MergesObjectsById)
{
    const MergeCase& c = GetParam();
    fs::path base = m_folder / "base.note", ours = m_folder / "ours.note", theirs = m_folder / "theirs.note";
    write_note(base, c.base);
    write_note(ours, c.ours);
    write_note(theirs, c.theirs);
    // Ours is read before the merge so that a failing row can prove the merge left it as it was.
    auto before = note_objects(ours);
    // The last argument is only a label for messages: every conflict text in the table begins with
    // it.
    auto merged = cli::merge_note(base.string(), ours.string(), theirs.string(), std::string("notes/a.note"));
    if (c.conflict.empty()) {
        ASSERT_TRUE(merged) << merged.error().text();
        EXPECT_EQ(note_objects(ours), c.expected);
    } else {
        ASSERT_FALSE(merged);
        EXPECT_EQ(merged.error().text(), c.conflict);
        EXPECT_EQ(note_objects(ours), before);
    }
}

// In the two-conflicts row theirs holds p2 before p1, yet the message lists p1, p2 in our order.
// In the last row ours repeats d (second d at index 1) and c (index 4), and theirs repeats e
// (index 2), c again and b (index 5). Each id is listed once, ours first, in the order its repeat
// appears, which gives d, c, e, b and the count 4. The same_change row shows that an identical
// edit on both sides is not a conflict.
INSTANTIATE_TEST_SUITE_P(Merge, MergeTable,
    ::testing::Values(MergeCase { "identical", { obj("a", 1) }, { obj("a", 2), obj("b", 1) },
                          { obj("a", 2), obj("b", 1) }, { "a@2", "b@1" }, "" },
        MergeCase { "theirs_unchanged", { obj("a", 1) }, { obj("a", 5) }, { obj("a", 1) }, { "a@5" }, "" },
        MergeCase { "ours_unchanged_theirs_moved_and_added", { obj("x", 1), obj("y", 1) }, { obj("x", 1), obj("y", 1) },
            { obj("y", 1), obj("x", 9), obj("z", 3) }, { "x@9", "y@1", "z@3" }, "" },
        MergeCase { "both_deleted", { obj("a", 1), obj("b", 1) }, { obj("b", 1) }, { obj("b", 1) }, { "b@1" }, "" },
        MergeCase { "deleted_by_them", { obj("a", 1), obj("b", 1) }, { obj("a", 1), obj("b", 1) }, { obj("b", 1) },
            { "b@1" }, "" },
        MergeCase { "we_deleted_they_changed", { obj("a", 1) }, {}, { obj("a", 2) }, {},
            "notes/a.note: 1 object(s) changed on both sides (a)" },
        MergeCase { "same_change", { obj("a", 1) }, { obj("a", 4) }, { obj("a", 4) }, { "a@4" }, "" },
        MergeCase { "two_conflicts_in_merged_order", { obj("p1", 1), obj("p2", 1) }, { obj("p1", 2), obj("p2", 2) },
            { obj("p2", 3), obj("p1", 3) }, {}, "notes/a.note: 2 object(s) changed on both sides (p1, p2)" },
        MergeCase { "added_on_both_sides_differently", {}, { obj("n", 1) }, { obj("n", 2) }, {},
            "notes/a.note: 1 object(s) changed on both sides (n)" },
        MergeCase { "repeated_id_is_not_guessed", { obj("d", 1) }, { obj("d", 1), obj("d", 2) }, { obj("d", 1) }, {},
            "notes/a.note: 1 object id(s) used more than once (d)" },
        MergeCase { "repeats_on_both_sides_listed_once_in_first_repeat_order", {},
            { obj("d", 1), obj("d", 2), obj("c", 1), obj("d", 3), obj("c", 2) },
            { obj("e", 1), obj("c", 1), obj("e", 2), obj("c", 2), obj("b", 1), obj("b", 2) }, {},
            "notes/a.note: 4 object id(s) used more than once (d, c, e, b)" }),
    [](const auto& info) { return std::string(info.param.name); });

class MergeNote : public ::testing::Test {
protected:
    tn::testing::TempFolder m_folder;
    tn::testing::ScopedEnv m_appdata { "APPDATA", (m_folder.path() / "ad").string() };
};

TEST_F(MergeNote, MissingBaseAndPaperAndNoPath)
{
    fs::path ours = m_folder / "ours.note", theirs = m_folder / "theirs.note";
    // Paper is the third write_note argument; here the two sides use different papers and no base
    // file exists.
    write_note(ours, { obj("a", 1) }, "lines");
    write_note(theirs, { obj("b", 1) }, "grid");
    // No base: one-sided objects are additions; ours changed the paper (from none).
    ASSERT_TRUE(cli::merge_note((m_folder / "none").string(), ours.string(), theirs.string(), std::nullopt));
    EXPECT_EQ(note_objects(ours), (Objects { "a@1", "b@1" }));
    // The merged archive is read back to check the paper: with a missing base, ours counts as a
    // change from no paper, so "lines" wins over their "grid".
    auto merged = note::read_note_bounded(ours);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged.value().document.canvas.paper, "lines");

    // With no base, the same id holding different values on both sides counts as two different
    // additions, so it is a conflict; with no path given, the message starts with "note".
    write_note(ours, { obj("a", 1) });
    write_note(theirs, { obj("a", 2) });
    auto conflict = cli::merge_note((m_folder / "none").string(), ours.string(), theirs.string(), std::nullopt);
    ASSERT_FALSE(conflict);
    EXPECT_EQ(conflict.error().text(), "note: 1 object(s) changed on both sides (a)");
}

TEST_F(MergeNote, PaperTakenFromThemOnlyWhenWeKeptTheBase)
{
    fs::path base = m_folder / "b.note", ours = m_folder / "o.note", theirs = m_folder / "t.note";
    // Base and ours share "plain", so only theirs changed the paper and the merge takes "grid".
    write_note(base, {}, "plain");
    write_note(ours, {}, "plain");
    write_note(theirs, {}, "grid");
    ASSERT_TRUE(cli::merge_note(base.string(), ours.string(), theirs.string(), std::nullopt));
    EXPECT_EQ(note::read_note_bounded(ours).value().document.canvas.paper, "grid");
}

TEST_F(MergeNote, SameObjectJsonIgnoresMemberOrderButNotNumberKind)
{
    // Parses JSON into a canvas object; release_value assumes both steps succeed on these fixed
    // texts.
    auto read = [](const std::string& text) {
        return note::read_canvas_object(json::parse(text).release_value()).release_value();
    };
    auto a = read(R"({"type":"text","id":"a","x":1.5,"y":0,"z":0,"width":10,"blocks":[],"extra":1})");
    auto b = read(R"({"extra":1,"blocks":[],"width":10,"z":0,"y":0,"x":1.5,"id":"a","type":"text"})");
    // b differs from a only in member order, and c differs only in writing extra as 1.0 instead of
    // 1. So the comparison ignores member order but tells an integer from a floating number of
    // equal value.
    auto c = read(R"({"type":"text","id":"a","x":1.5,"y":0,"z":0,"width":10,"blocks":[],"extra":1.0})");
    EXPECT_TRUE(cli::same_object_json(a, b));
    EXPECT_FALSE(cli::same_object_json(a, c));
}

// The driver as git runs it, registered by the sync's repository preparation.
class RealGitMerge : public ::testing::Test {
protected:
    // Points the sync at the test build of the driver program; TearDown clears it so that later
    // tests see the normal setting.
    void SetUp() override { gitsync::set_merge_driver_program_for_tests(fs::path(TN_TEST_MERGE_DRIVER)); }
    void TearDown() override { gitsync::set_merge_driver_program_for_tests(std::nullopt); }

    // A repository with the note on main and two branches changing it.
    fs::path prepare(const Objects& base, const Objects& mine, const Objects& theirs)
    {
        // Commits the base note, lets prepare_repository set the repository up and commits what it
        // left in the work tree. It then branches "other" with their version and returns to main
        // for ours, so merging other into main has all three sides.
        fs::path repo = m_world.clone("work");
        write_note(repo / "notes/lecture.note", base);
        tn::testing::git(repo, { "add", "-A" });
        tn::testing::git(repo, { "commit", "-q", "-m", "base" });
        gitsync::prepare_repository(repo.string());
        tn::testing::git(repo, { "add", "-A" });
        tn::testing::git(repo, { "commit", "-q", "-m", "managed" });
        tn::testing::git(repo, { "checkout", "-q", "-b", "other" });
        write_note(repo / "notes/lecture.note", theirs);
        tn::testing::git(repo, { "commit", "-q", "-am", "theirs" });
        tn::testing::git(repo, { "checkout", "-q", "main" });
        write_note(repo / "notes/lecture.note", mine);
        tn::testing::git(repo, { "commit", "-q", "-am", "mine" });
        return repo;
    }

    tn::testing::GitWorld m_world;
    tn::testing::ScopedEnv m_appdata { "APPDATA", (m_world.root() / "ad").string() };
};

TEST_F(RealGitMerge, DifferentObjectsMergeInOurOrder)
{
    fs::path repo
        = prepare({ obj("p1", 1), obj("p2", 1) }, { obj("p2", 1), obj("p1", 5) }, { obj("p1", 1), obj("p2", 7) });
    // Ours moved p2 before p1 and changed p1, while they changed p2. The result keeps our order
    // with both changes, and git exits 0 because the driver resolved the file.
    auto merged = tn::testing::git(repo, { "merge", "--no-edit", "-q", "other" });
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(note_objects(repo / "notes/lecture.note"), (Objects { "p2@7", "p1@5" }));
}

TEST_F(RealGitMerge, BothSidesChangedIsAConflictThatLeavesOursAlone)
{
    fs::path repo
        = prepare({ obj("p1", 1), obj("p2", 1) }, { obj("p1", 2), obj("p2", 2) }, { obj("p1", 3), obj("p2", 3) });
    auto merged = tn::testing::git(repo, { "merge", "--no-edit", "other" });
    EXPECT_NE(merged.status, 0);
    // The file stays listed as unmerged, and the driver's message reaches git's output.
    EXPECT_EQ(tn::testing::git_line(repo, { "diff", "--name-only", "--diff-filter=U" }), "notes/lecture.note");
    EXPECT_NE((merged.out + merged.err).find("notes/lecture.note: 2 object(s) changed on both sides (p1, p2)"),
        std::string::npos)
        << merged.out << merged.err;

    // The driver on its own: status 1 and our file byte for byte unchanged.
    tn::testing::git(repo, { "merge", "--abort" });
    // Runs the driver program directly, outside git. The "--" ends the options so that
    // "-dash.note", the path label, is not read as a flag, and the message then starts with that
    // label.
    fs::path ours = m_world.root() / "ours.note", theirs = m_world.root() / "theirs.note",
             base = m_world.root() / "base.note";
    write_note(base, { obj("p1", 1), obj("p2", 1) });
    write_note(ours, { obj("p1", 2), obj("p2", 2) });
    write_note(theirs, { obj("p1", 3), obj("p2", 3) });
    auto before = file_hash(ours);
    auto run = std::get<platform::CapturedRun>(platform::run_captured(TN_TEST_MERGE_DRIVER,
        { "merge-note", "--", base.string(), ours.string(), theirs.string(), "-dash.note" }, repo.string(), {}));
    // Expects status 1 and the message on standard error with a trailing newline. The hash
    // comparison shows ours was not even rewritten with the same content.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "-dash.note: 2 object(s) changed on both sides (p1, p2)\n");
    EXPECT_EQ(file_hash(ours), before);
}

} // namespace

namespace {

// Each folder of tests/fixtures/merge holds base, ours and theirs as
// note.json texts, and the merged note.json the driver wrote for them
// (its write time masked) with the merged archive's entry names.
const fs::path merge_fixtures = TN_MERGE_FIXTURES;

std::string read_text(const fs::path& path)
{
    return atomic::read_file_bytes(path).value();
}

// Every media key the text names, each as a small entry of its own.
std::map<std::string, std::string> named_media(const std::string& text)
{
    std::map<std::string, std::string> media;
    // Each match is a quoted string starting with media/. For "src":"media/a.png", at lands on the
    // quote before media and the key runs to the next quote, giving media/a.png mapped to "bytes
    // of media/a.png". A repeated key overwrites the same entry.
    for (size_t at = text.find("\"media/"); at != std::string::npos; at = text.find("\"media/", at + 1)) {
        std::string key = text.substr(at + 1, text.find('"', at + 1) - at - 1);
        media[key] = "bytes of " + key;
    }
    return media;
}

TEST(MergeFixtures, ResultsAreByteIdenticalToTheRecordedOnes)
{
    size_t cases = 0;
    // Each subfolder is one case; plain files in the fixture folder are skipped.
    for (const auto& entry : fs::directory_iterator(merge_fixtures)) {
        if (!entry.is_directory())
            continue;
        ++cases;
        std::string name = entry.path().filename().string();
        tn::testing::TempFolder folder;
        // A fresh temp folder and APPDATA for each case keep the cases from seeing each other's
        // files.
        tn::testing::ScopedEnv appdata { "APPDATA", (folder.path() / "ad").string() };
        for (const char* side : { "base", "ours", "theirs" }) {
            std::string text = read_text(entry.path() / (std::string(side) + ".json"));
            // Each side's note.json text is packed into a note archive, with placeholder bytes for
            // every media key it names, so the archive holds the media entries the text refers to.
            auto archive = note::build_note_archive(text, named_media(text));
            ASSERT_TRUE(archive) << name;
            std::ofstream(folder / (std::string(side) + ".note"), std::ios::binary) << archive.value();
        }
        fs::path ours = folder / "ours.note";
        auto merged = cli::merge_note(
            (folder / "base.note").string(), ours.string(), (folder / "theirs.note").string(), "notes/" + name);
        ASSERT_TRUE(merged) << name << ": " << merged.error().text();

        auto zip = archive::NoteZip::open(ours);
        ASSERT_TRUE(zip) << name;
        std::string entries;
        for (const archive::ZipEntryInfo& info : zip->entries())
            entries += info.name + "\n";
        // Entry names, one per line in archive order, must equal the recorded list.
        EXPECT_EQ(entries, read_text(entry.path() / "merged-entries.txt")) << name;

        std::optional<size_t> note_json = zip->find("note.json");
        ASSERT_TRUE(note_json) << name;
        // The read is capped at the note.json size limit of a default NoteLimits.
        std::string json = zip->read(*note_json, archive::NoteLimits {}.note_json_bytes, "too large").value();
        const std::string key = "\"modified\": \"";
        size_t at = json.find(key);
        ASSERT_NE(at, std::string::npos) << name;
        // The value after "modified": " up to the next quote becomes <written>, because the write
        // time differs on every run; the recorded file holds the same placeholder.
        json.replace(at + key.size(), json.find('"', at + key.size()) - at - key.size(), "<written>");
        EXPECT_EQ(json, read_text(entry.path() / "merged.json")) << name;
    }
    // At least three cases must run, so an empty or misplaced fixture folder cannot pass
    // unnoticed.
    EXPECT_GE(cases, 3u);
}

} // namespace
