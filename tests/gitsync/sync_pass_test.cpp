#include "gitsync/sync_fixture.h"
#include "src/gitsync/resolve.h"

#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tn;
using namespace tn::testing;

namespace {

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void sparse_file(const fs::path& path, uint64_t mib)
{
    std::ofstream(path).put('x');
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(mib << 20)), 0);
}

using Objects = std::vector<std::string>;

TEST_F(SyncTest, TwoClonesMergeNotesThroughTheRemote)
{
    seed_two_clones();
    write_note(m_a / "notes/lecture.note", { text_object("p1", 10), text_object("p2", 1) });
    write_note(m_b / "notes/lecture.note", { text_object("p1", 1), text_object("p2", 20) });

    auto a = pass_in(m_a);
    EXPECT_EQ(a.state, "ok") << a.code << " " << a.detail;
    EXPECT_TRUE(a.at.has_value());
    EXPECT_TRUE(std::regex_match(git_line(m_a, { "log", "-1", "--format=%s" }),
        std::regex("^[0-9]{4}\\. [0-9]{2}\\. [0-9]{2}\\. - [0-9]{2}:[0-9]{2}$")));
    m_app.take();

    auto b = pass_in(m_b);
    EXPECT_EQ(b.state, "ok") << b.code << " " << b.detail;
    EXPECT_EQ(m_app.take("git-sync-changed"),
        (std::vector<std::string> { "git-sync-changed [\"" + (m_b / "notes/lecture.note").string() + "\"]" }));
    EXPECT_EQ(note_objects(m_b / "notes/lecture.note"), (Objects { "p1@10", "p2@20" }));
    EXPECT_EQ(git_line(m_b, { "status", "--porcelain" }), "");

    EXPECT_EQ(pass_in(m_a).state, "ok");
    EXPECT_EQ(note_objects(m_a / "notes/lecture.note"), (Objects { "p1@10", "p2@20" }));

    // The managed files exist exactly once and are not rewritten by later passes.
    EXPECT_EQ(read_text(m_a / ".gitignore"),
        "# >>> Tessarine (managed)\n*.tmp\n*.pdf.part\n.notebook_data (*)\n.gitignore (*)\n.gitattributes (*)\n# <<< "
        "Tessarine\n");
    EXPECT_EQ(read_text(m_a / ".gitattributes"),
        "# >>> Tessarine (managed)\n*.note merge=tessarine\n_PDF/** merge=ours\n.notebook_data merge=ours\n# <<< "
        "Tessarine\n");
    struct stat before { };
    ::stat((m_a / ".gitignore").c_str(), &before);
    EXPECT_EQ(pass_in(m_a).state, "ok");
    struct stat after { };
    ::stat((m_a / ".gitignore").c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(git_line(m_a, { "config", "merge.tessarine.driver" }),
        "'" + std::string(TN_TEST_MERGE_DRIVER) + "' merge-note -- %O %A %B %P");
}

TEST_F(SyncTest, BigFilesWarnOrStayOut)
{
    seed_two_clones();
    // Not a note: a note that does not open would stay out as damaged.
    sparse_file(m_a / "a.pdf", 60);
    sparse_file(m_a / "b.note", 120);
    auto status = pass_in(m_a);
    EXPECT_EQ(status.state, "ok");
    EXPECT_EQ(status.detail,
        "a.pdf is 60 MB. GitHub warns above 50 MB. b.note is 120 MB, so it was left out of this sync. "
        "Split the note or remove a PDF.");
    EXPECT_EQ(git_line(m_a, { "ls-files", "b.note" }), "");
    EXPECT_EQ(git_line(m_a, { "ls-files", "a.pdf" }), "a.pdf");

    // Finishing an open merge keeps the big file out as well.
    write_note(m_b / "notes/other.note", { text_object("o", 1) });
    EXPECT_EQ(pass_in(m_b).state, "ok");
    git(m_a, { "fetch", "-q", "origin" });
    auto merging = git(m_a, { "merge", "--no-commit", "--no-ff", "origin/main" });
    ASSERT_EQ(merging.status, 0) << merging.err;
    ASSERT_EQ(git(m_a, { "rev-parse", "-q", "--verify", "MERGE_HEAD" }).status, 0);
    status = pass_in(m_a);
    EXPECT_EQ(status.state, "ok") << status.code << " " << status.detail;
    EXPECT_NE(git(m_a, { "rev-parse", "-q", "--verify", "MERGE_HEAD" }).status, 0);
    EXPECT_EQ(git_line(m_a, { "ls-files", "b.note" }), "");
}

TEST_F(SyncTest, ConflictsAreResolvedFileByFile)
{
    seed_two_clones();
    write_note(m_a / "notes/lecture.note", { text_object("p1", 10), text_object("p2", 1) });
    write_note(m_b / "notes/lecture.note", { text_object("p1", 20), text_object("p2", 1) });
    ASSERT_EQ(pass_in(m_a).state, "ok");
    auto b = pass_in(m_b);
    ASSERT_EQ(b.state, "conflict");
    ASSERT_EQ(b.conflicts.size(), 1u);
    const auto& conflict = b.conflicts[0];
    fs::path note = m_b / "notes/lecture.note";
    EXPECT_EQ(conflict.path, note.string());
    EXPECT_EQ(conflict.name, "notes/lecture.note");
    EXPECT_TRUE(conflict.is_note);
    EXPECT_TRUE(conflict.mine.has_value());
    EXPECT_TRUE(conflict.theirs.has_value());
    EXPECT_EQ(note_objects(note), (Objects { "p1@20", "p2@1" }));
    // The next pass stops at the same conflict.
    EXPECT_EQ(gitsync::run_git_sync().state, "conflict");

    auto unknown = gitsync::git_sync_resolve(note.string(), "Mine");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().text(), "Unknown choice.");

    write_note(note, { text_object("p1", 30), text_object("p2", 1) });
    auto resolved = gitsync::git_sync_resolve(note.string(), "theirs");
    ASSERT_TRUE(resolved) << resolved.error().text();
    EXPECT_EQ(resolved.value().state, "syncing");
    EXPECT_TRUE(resolved.value().conflicts.empty());
    EXPECT_EQ(note_objects(m_b / "notes/lecture (my edits).note"), (Objects { "p1@30", "p2@1" }));
    EXPECT_EQ(note_objects(note), (Objects { "p1@10", "p2@1" }));

    auto again = gitsync::git_sync_resolve(note.string(), "mine");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().text(), "This file has no conflict anymore.");

    // The pass started by the last choice finishes the merge and pushes.
    for (int i = 0; i < 200 && gitsync::git_sync_status_snapshot().state != "ok"; ++i)
        usleep(50'000);
    EXPECT_EQ(gitsync::run_git_sync().state, "ok");
    EXPECT_NE(git(m_b, { "rev-parse", "-q", "--verify", "MERGE_HEAD" }).status, 0);
    EXPECT_EQ(git_line(m_b, { "rev-list", "--count", "origin/main..HEAD" }), "0");
}

TEST_F(SyncTest, UndoToUpstreamUnstagesOnlyBigFiles)
{
    seed_two_clones();
    sync_folder(m_a);
    auto none = gitsync::git_undo_to_upstream(m_world.root().string());
    EXPECT_FALSE(none);
    sparse_file(m_a / "big.note", 120);
    std::ofstream(m_a / "small.txt") << "small";
    git(m_a, { "add", "-A" });
    git(m_a, { "commit", "-q", "-m", "too big" });
    ASSERT_TRUE(gitsync::git_undo_to_upstream(m_a.string()));
    EXPECT_EQ(git_line(m_a, { "rev-list", "--count", "origin/main..HEAD" }), "0");
    EXPECT_EQ(git_line(m_a, { "diff", "--cached", "--name-only" }), "small.txt");
    EXPECT_EQ(fs::file_size(m_a / "big.note"), 120u << 20);
}

TEST_F(SyncTest, CheckReportsWhatTheFolderIs)
{
    auto missing = gitsync::git_sync_check_task((m_world.root() / "missing").string());
    EXPECT_EQ(gitsync::remote_check_json(missing),
        "{\"code\":\"folder-missing\",\"detail\":\"" + (m_world.root() / "missing").string() + "\",\"remote\":\"\"}");
    fs::path plain = m_world.root() / "plain";
    fs::create_directories(plain);
    EXPECT_EQ(gitsync::git_sync_check_task(plain.string()).code, "not-repo");
    git(plain, { "init", "-q" });
    auto no_remote = gitsync::git_sync_check_task(plain.string());
    EXPECT_EQ(no_remote.code, "no-remote");
    EXPECT_EQ(no_remote.detail, "");
    git(plain, { "remote", "add", "origin", "https://me:s3cret@example.invalid/r.git" });
    EXPECT_EQ(gitsync::remote_check_json(gitsync::git_sync_check_task(plain.string())),
        "{\"code\":\"\",\"detail\":\"\",\"remote\":\"https://example.invalid/r.git\"}");
    {
        ScopedEnv no_path("PATH", (m_world.root() / "empty").string());
        EXPECT_EQ(gitsync::git_sync_check_task(plain.string()).code, "no-git");
    }
}

TEST_F(SyncTest, PreparationKeepsTheUsersFiles)
{
    seed_two_clones();
    std::ofstream(m_a / "scratch.tmp") << "x";
    git(m_a, { "add", "-f", "scratch.tmp" });
    git(m_a, { "commit", "-q", "-m", "tracked tmp" });
    // Not UTF-8: the user's file, left alone rather than replaced.
    std::ofstream(m_a / ".gitattributes", std::ios::binary) << "\xff\xfe user";
    std::ofstream(m_a / ".gitignore") << "build/";
    // No test driver and no tessarine beside this test: no driver entries.
    gitsync::set_merge_driver_program_for_tests(std::nullopt);
    gitsync::prepare_repository(m_a.string());
    EXPECT_EQ(read_text(m_a / ".gitattributes"), "\xff\xfe user");
    EXPECT_EQ(read_text(m_a / ".gitignore"),
        "build/\n# >>> Tessarine (managed)\n*.tmp\n*.pdf.part\n.notebook_data (*)\n.gitignore (*)\n.gitattributes "
        "(*)\n# <<< Tessarine\n");
    EXPECT_EQ(git_line(m_a, { "config", "merge.tessarine.driver" }), "");
    EXPECT_EQ(git_line(m_a, { "config", "merge.ours.driver" }), "true");
    EXPECT_EQ(git_line(m_a, { "ls-files", "scratch.tmp" }), "");
    EXPECT_TRUE(fs::exists(m_a / "scratch.tmp"));
}

TEST_F(SyncTest, DetachedHeadStopsBeforeStaging)
{
    seed_two_clones();
    git(m_a, { "checkout", "-q", "--detach" });
    std::ofstream(m_a / "new.txt") << "x";
    auto status = pass_in(m_a);
    EXPECT_EQ(status.state, "error");
    EXPECT_EQ(status.code, "detached");
    EXPECT_EQ(git_line(m_a, { "ls-files", "new.txt" }), "");
}

} // namespace
