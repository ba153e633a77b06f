// Two computers syncing through one bare remote, with real git and the note
// merge driver: the cases where a student's edits used to be lost, hidden in
// history, or split onto two branches.

#include "gitsync/sync_fixture.h"
#include "src/gitsync/damaged_notes.h"
#include "src/gitsync/resolve.h"
#include "src/gitsync/sync_pass.h"
#include "src/notebook/notebook_folder.h"

#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace fs = std::filesystem;
using namespace tn;
using namespace tn::testing;

namespace {

using Objects = std::vector<std::string>;

// Returns when the status leaves "syncing" or after 400 × 25 ms = 10 s, whichever comes first. A
// timeout is not reported here, so the caller's next expectation catches a stuck pass.
void wait_for_pass_end()
{
    for (int i = 0; i < 400 && gitsync::git_sync_status_snapshot().state == "syncing"; ++i)
        usleep(25'000);
}

// Adds helpers that build bare remotes and folders on top of SyncTest. seed_lecture reassigns m_a
// and m_b to new clones, so a test can seed several times under different tags.
class TwoComputers : public SyncTest {
protected:
    // A folder made with "git init" and "git remote add", as a student sets one up by hand.
    fs::path init_folder(const std::string& name, const std::string& branch, const fs::path& remote)
    {
        fs::path folder = m_world.root() / name;
        fs::create_directories(folder);
        // The branch is given explicitly, so a test can give two computers different default
        // branches.
        git(folder, { "init", "-q", "-b", branch });
        // A per-folder identity lets commits succeed whatever the global git configuration is.
        git(folder, { "config", "user.name", "Test " + name });
        git(folder, { "config", "user.email", name + "@example.invalid" });
        git(folder, { "remote", "add", "origin", remote.string() });
        return folder;
    }

    // A fresh remote `tag`.git holding lecture.note with t1, t2 and t4, and clones A and B of it.
    void seed_lecture(const std::string& tag)
    {
        fs::path remote = m_world.root() / (tag + ".git");
        fs::create_directories(remote);
        // The remote is bare with main as its branch, so the clones below check out main.
        git(remote, { "init", "-q", "--bare", "-b", "main" });
        fs::path seed = init_folder(tag + "seed", "main", remote);
        write_note(seed / "lecture.note", { text_object("t1", 1), text_object("t2", 1), text_object("t4", 1) });
        git(seed, { "add", "-A" });
        git(seed, { "commit", "-q", "-m", "seed" });
        git(seed, { "push", "-q", "origin", "main" });
        // The loop goes over pointers so the same code can set both m_a and m_b. The name tag+"A"
        // or tag+"B" keeps clones from different seeds apart under the one root.
        for (fs::path* folder : { &m_a, &m_b }) {
            std::string name = tag + (folder == &m_a ? "A" : "B");
            git(m_world.root(), { "clone", "-q", remote.string(), name });
            *folder = m_world.root() / name;
            git(*folder, { "config", "user.name", "Test " + name });
            git(*folder, { "config", "user.email", name + "@example.invalid" });
        }
    }

    // A changed t1 and t4, B t2 and t4; A synced first, so B's pass stops on the conflict.
    void conflict_on_t4(const std::string& tag)
    {
        // Starting from t1@1, t2@1 and t4@1, A changes t1 and t4 to 10, and B changes t2 and t4 to
        // 20. Only t4 differs on both sides.
        seed_lecture(tag);
        write_note(m_a / "lecture.note", { text_object("t1", 10), text_object("t2", 1), text_object("t4", 10) });
        write_note(m_b / "lecture.note", { text_object("t1", 1), text_object("t2", 20), text_object("t4", 20) });
        // A passes first and pushes, so B's pass has to merge A's commit and stops on t4.
        ASSERT_EQ(pass_in(m_a).state, "ok");
        auto b = pass_in(m_b);
        ASSERT_EQ(b.state, "conflict") << b.code << " " << b.detail;
        // The driver's text names the object both changed, on this pass and the next.
        EXPECT_EQ(b.detail, "lecture.note: 1 object(s) changed on both sides (t4)");
        EXPECT_EQ(gitsync::run_git_sync().detail, b.detail);
    }

    // The choice on B, the pass it starts, then a pass on A and one more on B.
    gitsync::GitSyncStatus resolve_on_b(const fs::path& conflicted, const std::string& choice)
    {
        // The resolve starts a pass of its own. The snapshot is taken once that pass ends, before
        // the extra passes, so the returned status belongs to the resolve pass. The pass on A then
        // pulls B's result, and the last pass on B checks that both end "ok".
        auto resolved = gitsync::git_sync_resolve(conflicted.string(), choice);
        EXPECT_TRUE(resolved) << resolved.error().text();
        wait_for_pass_end();
        auto after = gitsync::git_sync_status_snapshot();
        EXPECT_EQ(pass_in(m_a).state, "ok");
        EXPECT_EQ(pass_in(m_b).state, "ok");
        return after;
    }
};

TEST_F(TwoComputers, TheVersionNotChosenStaysBesideTheNote)
{
    // For each case: choice is the answer given on B, copy is the file expected to hold the
    // version not chosen, note is the expected content of lecture.note, and kept is the expected
    // content of copy.
    struct Case {
        std::string choice;
        std::string copy;
        Objects note;
        Objects kept;
    };
    const Objects a_version { "t1@10", "t2@1", "t4@10" };
    const Objects b_version { "t1@1", "t2@20", "t4@20" };
    // With "mine", B keeps its own version and A's goes to "(their edits)". With "theirs" it is
    // the reverse. The choice also serves as the tag, so each case gets a fresh remote.
    for (const Case& c : { Case { "mine", "lecture (their edits).note", b_version, a_version },
             Case { "theirs", "lecture (my edits).note", a_version, b_version } }) {
        SCOPED_TRACE(c.choice);
        conflict_on_t4(c.choice);
        // Before choosing, the other computer's version opens from a copy outside the notes.
        auto incoming = gitsync::git_sync_incoming_version((m_b / "lecture.note").string());
        ASSERT_TRUE(incoming) << incoming.error().text();
        // The incoming copy is kept under B's .git folder, so it is never committed as a note.
        EXPECT_EQ(incoming.value(), (m_b / ".git/tessarine-versions/lecture (their edits).note").string());
        EXPECT_EQ(note_objects(incoming.value()), a_version);
        auto status = resolve_on_b(m_b / "lecture.note", c.choice);
        EXPECT_EQ(status.state, "ok") << status.code << " " << status.detail;
        EXPECT_NE(status.detail.find(c.copy), std::string::npos) << status.detail;
        EXPECT_EQ(note_objects(m_b / "lecture.note"), c.note);
        EXPECT_EQ(note_objects(m_b / c.copy), c.kept);
        // The copy is an ordinary note: it reaches the other computer too.
        EXPECT_EQ(note_objects(m_a / c.copy), c.kept);
        EXPECT_EQ(note_objects(m_a / "lecture.note"), c.note);
    }
}

TEST_F(TwoComputers, KeepingTheirsAgainstARenameKeepsTheseEdits)
{
    // A renames the note and edits it, B edits it under the old name.
    seed_lecture("rename");
    // Removing the old file and writing the new one counts as a rename on A.
    fs::remove(m_a / "lecture.note");
    write_note(m_a / "week 1.note", { text_object("t1", 10), text_object("t2", 1), text_object("t4", 10) });
    write_note(m_b / "lecture.note", { text_object("t1", 1), text_object("t2", 20), text_object("t4", 20) });
    ASSERT_EQ(pass_in(m_a).state, "ok");
    auto b = pass_in(m_b);
    ASSERT_EQ(b.state, "conflict") << b.code << " " << b.detail;
    ASSERT_EQ(b.conflicts.size(), 1u);
    ASSERT_EQ(b.conflicts[0].name, "lecture.note");

    // Choosing "theirs" takes A's side, where lecture.note no longer exists. The expectations
    // require B's edits to be kept as "lecture (my edits).note" and the detail to mention the
    // rename or deletion.
    auto resolved = gitsync::git_sync_resolve((m_b / "lecture.note").string(), "theirs");
    ASSERT_TRUE(resolved) << resolved.error().text();
    wait_for_pass_end();
    auto status = gitsync::git_sync_status_snapshot();
    EXPECT_EQ(status.state, "ok") << status.code << " " << status.detail;
    EXPECT_NE(status.detail.find("lecture (my edits).note"), std::string::npos) << status.detail;
    EXPECT_NE(status.detail.find("renamed or deleted"), std::string::npos) << status.detail;
    EXPECT_FALSE(fs::exists(m_b / "lecture.note"));
    EXPECT_EQ(note_objects(m_b / "lecture (my edits).note"), (Objects { "t1@1", "t2@20", "t4@20" }));
    // A's renamed note arrives on B with A's content.
    EXPECT_EQ(note_objects(m_b / "week 1.note"), (Objects { "t1@10", "t2@1", "t4@10" }));
}

TEST_F(TwoComputers, DifferentDefaultBranchesEndOnOne)
{
    fs::path remote = m_world.root() / "master.git";
    fs::create_directories(remote);
    // The remote's only branch is master, and B, also on master, pushes to it first.
    git(remote, { "init", "-q", "--bare", "-b", "master" });
    fs::path b = init_folder("B", "master", remote);
    write_note(b / "from b.note", { text_object("b", 1) });
    ASSERT_EQ(pass_in(b).state, "ok");

    // A starts on main and has no commits of its own. After its passes it must be on master, and
    // the remote must still hold only master.
    fs::path a = init_folder("A", "main", remote);
    write_note(a / "from a.note", { text_object("a", 1) });
    auto first = pass_in(a);
    EXPECT_EQ(first.state, "ok") << first.code << " " << first.detail;
    EXPECT_EQ(pass_in(a).state, "ok");
    EXPECT_EQ(pass_in(b).state, "ok");
    EXPECT_EQ(git_line(a, { "rev-parse", "--abbrev-ref", "HEAD" }), "master");
    EXPECT_EQ(git_line(remote, { "branch", "--format=%(refname:short)" }), "master");
    // Both computers end up with both notes.
    for (const fs::path& folder : { a, b }) {
        EXPECT_EQ(note_objects(folder / "from a.note"), (Objects { "a@1" }));
        EXPECT_EQ(note_objects(folder / "from b.note"), (Objects { "b@1" }));
    }

    // A branch with the student's own commits is not renamed: the mismatch is an error naming both.
    fs::path c = init_folder("C", "main", remote);
    // C has a commit made by hand on main, so its branch is not switched. Instead the pass fails
    // with code "branch", and the remote's branches stay as they were.
    std::ofstream(c / "mine.txt") << "by hand";
    git(c, { "add", "-A" });
    git(c, { "commit", "-q", "-m", "my own work" });
    auto mismatch = pass_in(c);
    EXPECT_EQ(mismatch.state, "error");
    EXPECT_EQ(mismatch.code, "branch");
    EXPECT_EQ(mismatch.detail, "This folder is on the branch main and the remote on master.");
    EXPECT_EQ(git_line(remote, { "branch", "--format=%(refname:short)" }), "master");
}

TEST_F(TwoComputers, ADamagedNoteIsNotPushed)
{
    seed_two_clones();
    fs::path note = m_a / "notes/lecture.note";
    write_note(note, { text_object("p1", 10), text_object("p2", 1) });
    // Cutting the file to half its size damages it.
    ASSERT_EQ(::truncate(note.c_str(), static_cast<off_t>(fs::file_size(note) / 2)), 0);
    write_note(m_a / "notes/other.note", { text_object("o", 1) });
    auto a = pass_in(m_a);
    EXPECT_EQ(a.state, "ok") << a.code;
    // The pass still succeeds and still pushes other.note. Only the damaged note is held back, and
    // the detail names it.
    EXPECT_EQ(a.detail, "lecture.note is damaged and was not synced.");
    EXPECT_EQ(pass_in(m_b).state, "ok");
    // B still sees the seed's version of lecture.note.
    EXPECT_EQ(note_objects(m_b / "notes/lecture.note"), (Objects { "p1@1", "p2@1" }));
    EXPECT_EQ(note_objects(m_b / "notes/other.note"), (Objects { "o@1" }));
}

TEST_F(TwoComputers, ANoteLeftOutForSizeBlocksNothingElse)
{
    seed_two_clones();
    fs::path big = m_a / "notes/lecture.note";
    std::ofstream(big, std::ios::app).put('x');
    // The file is extended to 120 << 20 = 125,829,120 bytes. The cast to off_t makes the shift
    // happen at that width.
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(120) << 20), 0);
    // B changes the same note too: git would refuse to merge over A's local change.
    write_note(m_b / "notes/lecture.note", { text_object("p1", 1), text_object("p2", 20) });
    write_note(m_b / "notes/other.note", { text_object("o", 1) });
    // B pushes first, so A's pass has to merge over a note that it leaves out for size.
    ASSERT_EQ(pass_in(m_b).state, "ok");
    auto a = pass_in(m_a);
    EXPECT_EQ(a.state, "ok") << a.code << " " << a.detail;
    EXPECT_EQ(a.detail, "lecture.note is 120 MB, so it was left out of this sync. Split the note or remove a PDF.");
    EXPECT_EQ(note_objects(m_a / "notes/other.note"), (Objects { "o@1" }));
    // The big note on A is left as it was, at its full size.
    EXPECT_EQ(fs::file_size(big), 120u << 20);
    // The big local note cannot be merged with B's edits; those stay beside it.
    EXPECT_EQ(note_objects(m_a / "notes/lecture (their edits).note"), (Objects { "p1@1", "p2@20" }));
    // Nothing is left stashed or staged after the pass.
    EXPECT_EQ(git_line(m_a, { "stash", "list" }), "");
    EXPECT_EQ(git_line(m_a, { "diff", "--cached", "--name-only" }), "");
}

// Bytes that no compression shrinks, so the note on disk is as big as its media.
std::string noise(size_t bytes, uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::string data(bytes, '\0');
    // The data is filled in 8-byte random words from a fixed seed, so it is the same on every run.
    // When bytes is not a multiple of 8, the last few bytes stay zero.
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        uint64_t value = random();
        std::memcpy(data.data() + i, &value, 8);
    }
    return data;
}

std::string picture(const std::string& name)
{
    // Builds the JSON of an image object whose media path is media/<name>.jpg. That path matches
    // the key of the media passed to write_note.
    return "{\"type\":\"image\",\"id\":\"" + name + "\",\"x\":0,\"y\":0,\"z\":0,\"media\":\"media/" + name
        + ".jpg\",\"width\":10,\"height\":10}";
}

TEST_F(TwoComputers, AMergeThatGrowsANotePastTheLimitIsNotPushed)
{
    seed_two_clones();
    // Each side adds 48 MiB of pictures: each is fine alone, the merged note is not.
    write_note(m_a / "notes/lecture.note", { text_object("p1", 10), text_object("p2", 1), picture("a") }, "",
        { { "media/a.jpg", noise(48u << 20, 1) } });
    write_note(m_b / "notes/lecture.note", { text_object("p1", 1), text_object("p2", 20), picture("b") }, "",
        { { "media/b.jpg", noise(48u << 20, 2) } });
    // A's note with 48 MiB of media is pushed first. pushed records the blob id of that version on
    // the remote.
    ASSERT_EQ(pass_in(m_a).state, "ok");
    std::string pushed = git_line(m_a, { "rev-parse", "origin/main:notes/lecture.note" });
    auto b = pass_in(m_b);
    EXPECT_EQ(b.state, "ok") << b.code << " " << b.detail;
    // The merge adds 48 + 48 = 96 MB of media, which is reported as 96 MB.
    EXPECT_EQ(b.detail, "lecture.note is 96 MB, so it was left out of this sync. Split the note or remove a PDF.");
    // The merged note stays on B; the remote keeps A's version.
    EXPECT_EQ(note_objects(m_b / "notes/lecture.note"), (Objects { "p1@10", "p2@20", "b@0", "a@0" }));
    EXPECT_GE(fs::file_size(m_b / "notes/lecture.note"), gitsync::exclusion_size);
    // No local commit is ahead of origin/main, so the merge is not waiting to be pushed either.
    EXPECT_EQ(git_line(m_b, { "rev-list", "--count", "origin/main..HEAD" }), "0");
    git(m_b, { "fetch", "-q", "origin" });
    // After a fresh fetch, the remote's blob for the note is still A's.
    EXPECT_EQ(git_line(m_b, { "rev-parse", "origin/main:notes/lecture.note" }), pushed);
}

TEST_F(TwoComputers, UndoWithoutAnUpstreamGoesBackToTheFetchedBranch)
{
    seed_two_clones();
    // A folder made with init_folder has no upstream set, which the next check confirms.
    fs::path d = init_folder("D", "main", m_world.remote());
    write_note(d / "mine.note", { text_object("d", 1) });
    ASSERT_EQ(pass_in(d).state, "ok");
    ASSERT_NE(git(d, { "rev-parse", "-q", "--verify", "@{u}" }).status, 0);
    // fetched records where origin/main stands after the pass. The commit below then moves HEAD
    // past it.
    std::string fetched = git_line(d, { "rev-parse", "origin/main" });
    std::ofstream(d / "small.txt") << "small";
    git(d, { "add", "-A" });
    git(d, { "commit", "-q", "-m", "too big" });
    auto undone = gitsync::git_undo_to_upstream(d.string());
    ASSERT_TRUE(undone) << undone.error().text();
    // The undo returns HEAD to the fetched commit and leaves small.txt staged, so the undone
    // commit's content stays in the folder.
    EXPECT_EQ(git_line(d, { "rev-parse", "HEAD" }), fetched);
    EXPECT_EQ(git_line(d, { "diff", "--cached", "--name-only" }), "small.txt");
}

TEST_F(TwoComputers, AFolderWithNotesJoinsARemoteWithHistory)
{
    seed_two_clones();
    // E has its own history and a note at the same path as the remote's. Only that note conflicts,
    // while own.note merges on its own.
    fs::path e = init_folder("E", "main", m_world.remote());
    write_note(e / "notes/lecture.note", { text_object("p1", 5), text_object("p2", 5) });
    write_note(e / "notes/own.note", { text_object("e", 1) });
    auto first = pass_in(e);
    ASSERT_EQ(first.state, "conflict") << first.code << " " << first.detail;
    ASSERT_EQ(first.conflicts.size(), 1u);
    EXPECT_EQ(first.conflicts[0].name, "notes/lecture.note");
    // Choosing "mine" keeps E's p1@5 and p2@5 and stores the remote's version beside the note.
    // That copy then reaches A.
    auto resolved = gitsync::git_sync_resolve((e / "notes/lecture.note").string(), "mine");
    ASSERT_TRUE(resolved) << resolved.error().text();
    wait_for_pass_end();
    EXPECT_EQ(gitsync::git_sync_status_snapshot().state, "ok");
    EXPECT_EQ(note_objects(e / "notes/lecture.note"), (Objects { "p1@5", "p2@5" }));
    EXPECT_EQ(note_objects(e / "notes/lecture (their edits).note"), (Objects { "p1@1", "p2@1" }));
    EXPECT_EQ(pass_in(m_a).state, "ok");
    EXPECT_EQ(note_objects(m_a / "notes/own.note"), (Objects { "e@1" }));
    EXPECT_EQ(note_objects(m_a / "notes/lecture (their edits).note"), (Objects { "p1@1", "p2@1" }));
}

TEST_F(TwoComputers, AStaleIndexLockIsClearedAndAFreshOneWaits)
{
    seed_two_clones();
    fs::path lock = m_a / ".git/index.lock";
    // An empty lock file with a current modification time may belong to a running git, so the pass
    // fails with "locked" and leaves the file in place.
    std::ofstream(lock) << "";
    std::ofstream(m_a / "new.txt") << "x";
    auto fresh = pass_in(m_a);
    EXPECT_EQ(fresh.state, "error");
    // Another git run may hold it: the answer is to try again, not to look for a nested repository.
    EXPECT_EQ(fresh.code, "locked");
    EXPECT_TRUE(fs::exists(lock));

    struct utimbuf old { };
    // The lock is back-dated by 600 s. The next pass then removes it and stages new.txt.
    old.actime = old.modtime = std::time(nullptr) - 600;
    ASSERT_EQ(::utime(lock.c_str(), &old), 0);
    auto cleared = pass_in(m_a);
    EXPECT_EQ(cleared.state, "ok") << cleared.code << " " << cleared.detail;
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_EQ(git_line(m_a, { "ls-files", "new.txt" }), "new.txt");
}

// Every file below `folder` (outside .git), relative.
std::vector<std::string> files_below(const fs::path& folder)
{
    // Any entry named ".git" is skipped and not descended into. This covers a folder at any depth
    // as well as a file of that name.
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path().filename() == ".git") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file())
            files.push_back(fs::relative(it->path(), folder).string());
    }
    return files;
}

std::string bytes_of(const fs::path& file)
{
    // Reads the whole file as binary. A file that cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names of files in one folder that hold the same bytes, and names of copies
// of ".notebook_data"; empty when the folder tree is clean.
std::vector<std::string> clutter(const fs::path& folder)
{
    // Files are keyed by their parent folder and their bytes, so equal files in different folders
    // are not flagged. The first name seen for a key is kept, and each later one is reported
    // against it. Two empty files in one folder count as the same content.
    std::vector<std::string> found;
    std::map<std::pair<std::string, std::string>, std::string> seen; // (folder, bytes) -> name
    for (const std::string& relative : files_below(folder)) {
        fs::path path(relative);
        // Any file whose name starts with ".notebook_data (" is counted as a stored copy of the
        // notebook data.
        if (path.filename().string().starts_with(".notebook_data ("))
            found.push_back("copy of .notebook_data: " + relative);
        auto [at, fresh] = seen.emplace(std::pair { path.parent_path().string(), bytes_of(folder / path) }, relative);
        if (!fresh)
            found.push_back("same content: " + at->second + " and " + relative);
    }
    return found;
}

TEST_F(TwoComputers, KeepingMineInANotebookDeletedOnTheOtherComputerKeepsTheNotebook)
{
    // B edits a note, and in the second case also its notebook's data (a
    // change on both sides that is settled without asking).
    for (bool b_changes_data : { false, true }) {
        SCOPED_TRACE(b_changes_data ? "B changed .notebook_data too" : "B changed the note only");
        std::string tag = b_changes_data ? "data" : "note";
        seed_lecture(tag);
        // The seed folder left by seed_lecture adds a Physics notebook with two notes and its data
        // file. Both clones then pull it.
        fs::path seed = m_world.root() / (tag + "seed");
        fs::create_directories(seed / "Physics");
        ASSERT_TRUE(notebook::ensure_notebook_data(seed / "Physics"));
        write_note(seed / "Physics/forces.note", { text_object("f", 1) });
        write_note(seed / "Physics/waves.note", { text_object("w", 1) });
        git(seed, { "add", "-A" });
        git(seed, { "commit", "-q", "-m", "notebook" });
        git(seed, { "push", "-q", "origin", "main" });
        for (const fs::path& folder : { m_a, m_b })
            git(folder, { "pull", "-q", "origin", "main" });

        // A deletes the whole notebook and pushes the deletion before B edits anything.
        fs::remove_all(m_a / "Physics");
        ASSERT_EQ(pass_in(m_a).state, "ok");
        write_note(m_b / "Physics/forces.note", { text_object("f", 20) });
        if (b_changes_data)
            std::ofstream(m_b / "Physics/.notebook_data", std::ios::app) << "\n";
        auto b = pass_in(m_b);
        ASSERT_EQ(b.state, "conflict") << b.code << " " << b.detail;
        ASSERT_EQ(b.conflicts.size(), 1u);
        EXPECT_EQ(b.conflicts[0].name, "Physics/forces.note");

        auto status = resolve_on_b(m_b / "Physics/forces.note", "mine");
        EXPECT_EQ(status.state, "ok") << status.code << " " << status.detail;
        for (const fs::path& folder : { m_a, m_b }) {
            SCOPED_TRACE(folder.string());
            // On both computers the notebook must open, forces.note must hold B's edit, and
            // waves.note must stay deleted because B never touched it. No duplicate files or data
            // copies may be left.
            auto opened = notebook::read_notebook(folder / "Physics");
            ASSERT_TRUE(opened) << opened.error().text();
            EXPECT_EQ(note_objects(folder / "Physics/forces.note"), (Objects { "f@20" }));
            EXPECT_FALSE(fs::exists(folder / "Physics/waves.note"));
            EXPECT_EQ(clutter(folder), std::vector<std::string> {});
        }
        std::string remote_files = git_line(m_b, { "ls-tree", "-r", "--name-only", "origin/main" });
        // No copy of .notebook_data may reach the remote either.
        EXPECT_EQ(remote_files.find(".notebook_data ("), std::string::npos) << remote_files;
    }
}

TEST_F(TwoComputers, NoCopyRepeatsAFileAlreadyBesideTheNote)
{
    struct Case {
        std::string choice;
        std::string earlier_copy; // holds the version the choice leaves out
    };
    for (const Case& c :
        { Case { "mine", "lecture (their edits).note" }, Case { "theirs", "lecture (my edits).note" } }) {
        SCOPED_TRACE(c.choice);
        conflict_on_t4("again-" + c.choice);
        // An earlier resolution kept that version already.
        fs::copy_file(c.choice == "mine" ? m_a / "lecture.note" : m_b / "lecture.note", m_b / c.earlier_copy);
        auto status = resolve_on_b(m_b / "lecture.note", c.choice);
        EXPECT_EQ(status.state, "ok") << status.code << " " << status.detail;
        // No "is kept as" message and no duplicate files show that the existing copy was used and
        // not written again.
        EXPECT_EQ(status.detail.find("is kept as"), std::string::npos) << status.detail;
        EXPECT_EQ(clutter(m_b), std::vector<std::string> {});
        EXPECT_EQ(clutter(m_a), std::vector<std::string> {});
    }
}

TEST_F(TwoComputers, AStoredCopyOfNotebookDataLeavesTheRepository)
{
    seed_two_clones();
    ASSERT_TRUE(notebook::ensure_notebook_data(m_a / "notes"));
    // A copy named like a stored version of the data file is committed next to the real one.
    fs::copy_file(m_a / "notes/.notebook_data", m_a / "notes/.notebook_data (my edits)");
    // Committed by hand, as an older version of the program could have.
    git(m_a, { "add", "-A" });
    git(m_a, { "commit", "-q", "-m", "by hand" });
    ASSERT_EQ(pass_in(m_a).state, "ok");
    // After the pass, the remote's notes folder holds only the real data file and the note.
    EXPECT_EQ(git_line(m_a, { "ls-tree", "-r", "--name-only", "origin/main", "notes" }),
        "notes/.notebook_data\nnotes/lecture.note");
    // The file itself stays on this computer, out of the sync.
    EXPECT_TRUE(fs::exists(m_a / "notes/.notebook_data (my edits)"));
    EXPECT_EQ(pass_in(m_b).state, "ok");
    // The copy never reaches B.
    EXPECT_FALSE(fs::exists(m_b / "notes/.notebook_data (my edits)"));
}

TEST_F(TwoComputers, TheSyncedVersionOfADamagedNoteComesBack)
{
    seed_two_clones();
    fs::path note = m_a / "notes/lecture.note";
    write_note(note, { text_object("p1", 10), text_object("p2", 1) });
    ASSERT_EQ(::truncate(note.c_str(), static_cast<off_t>(fs::file_size(note) / 2)), 0);
    std::string damaged = bytes_of(note);
    // The pass reports the damaged note and does not commit it.
    ASSERT_EQ(pass_in(m_a).detail, "lecture.note is damaged and was not synced.");

    EXPECT_EQ(gitsync::git_sync_damaged_notes(), std::vector<std::string> { note.string() });
    // README is not a damaged note, so there is nothing to restore for it.
    auto good = gitsync::git_sync_restore_synced((m_a / "README").string());
    EXPECT_FALSE(good);
    // The synced version returns to the note's path, and the damaged bytes move to "lecture
    // (damaged).note", whose path is returned.
    auto restored = gitsync::git_sync_restore_synced(note.string());
    ASSERT_TRUE(restored) << restored.error().text();
    EXPECT_EQ(restored.value(), (m_a / "notes/lecture (damaged).note").string());
    EXPECT_EQ(note_objects(note), (Objects { "p1@1", "p2@1" }));
    EXPECT_EQ(bytes_of(restored.value()), damaged);
    // The damaged file has no synced version of its own: nothing more to restore.
    EXPECT_EQ(gitsync::git_sync_damaged_notes(), std::vector<std::string> {});
    auto again = pass_in(m_a);
    EXPECT_EQ(again.state, "ok") << again.code;
    // An empty porcelain line shows that the restored note matches the committed one.
    EXPECT_EQ(git_line(m_a, { "status", "--porcelain", "--", "notes/lecture.note" }), "");
}

} // namespace
