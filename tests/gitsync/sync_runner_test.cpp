/*
 * Exercises the git sync runner through the public gitsync calls on the SyncTest fixture. Each
 * test points sync at a folder with sync_folder, where an empty path turns sync off, and may
 * shorten the scheduling delays with set_sync_delays_for_tests. It then feeds note open, write and
 * close events and waits with settle until any pass has ended. Pass counts are always read as the
 * difference from a passes_run() value taken just before the action, so passes run earlier in the
 * same test do not affect the result.
 */
#include "gitsync/sync_fixture.h"

#include <fstream>
#include <future>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tn;
using namespace tn::testing;

namespace {

using namespace std::chrono_literals;

// Waits out a delayed sync's wait, then for any pass it started to end.
void settle(std::chrono::milliseconds wait)
{
    // Sleeping the full wait first gives a delayed pass time to start. The loop then polls up to
    // 400 × 25 ms = 10 s while the status stays "syncing", and it returns quietly on timeout so
    // the caller's assertions report the problem.
    std::this_thread::sleep_for(wait);
    for (int i = 0; i < 400 && gitsync::git_sync_status_snapshot().state == "syncing"; ++i)
        std::this_thread::sleep_for(25ms);
}

TEST_F(SyncTest, OffRunsNoGit)
{
    // An empty folder switches sync off, so the run below must return at once without a pass.
    sync_folder("");
    uint64_t before = gitsync::passes_run();
    auto status = gitsync::run_git_sync();
    // When sync is off, every field of the status JSON is empty and "at" is null.
    EXPECT_EQ(
        gitsync::status_json(status), "{\"state\":\"off\",\"code\":\"\",\"detail\":\"\",\"at\":null,\"conflicts\":[]}");
    EXPECT_EQ(gitsync::passes_run(), before);
    EXPECT_EQ(gitsync::git_sync_status().state, "off");
    // Switched on again: "off" becomes "idle" and is published.
    m_app.take();
    sync_folder(m_world.root());
    EXPECT_EQ(gitsync::git_sync_status().state, "idle");
    // The take() above emptied the event queue, so this count covers only the switch-on.
    EXPECT_EQ(m_app.take("git-sync").size(), 1u);
}

TEST_F(SyncTest, TwoRunsAtOnceGiveTwoPassesAndOneStatus)
{
    seed_two_clones();
    sync_folder(m_a);
    uint64_t before = gitsync::passes_run();
    // The first run is started on another thread so the second one can overlap it.
    auto first = std::async(std::launch::async, [] { return gitsync::run_git_sync(); });
    // Let the first run take the pass lock.
    for (int i = 0; i < 100 && gitsync::git_sync_status_snapshot().state != "syncing"; ++i)
        std::this_thread::sleep_for(5ms);
    // This call arrives while the first run holds the pass lock. The expectations below require it
    // to run a pass of its own (two in total) and to return the same status as the first.
    auto second = gitsync::run_git_sync();
    auto one = first.get();
    EXPECT_EQ(gitsync::passes_run() - before, 2u);
    EXPECT_EQ(gitsync::status_json(one), gitsync::status_json(second));
    EXPECT_EQ(one.state, "ok");
}

TEST_F(SyncTest, SavesOfClosedNotesGiveOneDelayedPass)
{
    seed_two_clones();
    sync_folder(m_a);
    gitsync::set_sync_delays_for_tests({ 10ms, 300ms });
    std::string note = (m_a / "notes/lecture.note").string();
    uint64_t before = gitsync::passes_run();
    // Three saves about 50 ms apart must lead to a single pass once the delay has passed.
    for (int i = 0; i < 3; ++i) {
        gitsync::git_sync_note_written(note);
        std::this_thread::sleep_for(50ms);
    }
    settle(600ms);
    EXPECT_EQ(gitsync::passes_run() - before, 1u);

    // An open note waits for its close; reopening cancels the wait.
    before = gitsync::passes_run();
    // The note is marked open before the write, so the pending sync waits for the close instead of
    // running after the delay.
    gitsync::git_sync_note_opened(note);
    gitsync::git_sync_note_written(note);
    settle(500ms);
    EXPECT_EQ(gitsync::passes_run(), before);
    gitsync::git_sync_note_closed(note);
    std::this_thread::sleep_for(50ms);
    // The note is reopened 50 ms after the close, so the wait that the close started is dropped
    // and no pass runs.
    gitsync::git_sync_note_opened(note);
    settle(500ms);
    EXPECT_EQ(gitsync::passes_run(), before);
    gitsync::git_sync_note_written(note);
    gitsync::git_sync_note_closed(note);
    settle(600ms);
    EXPECT_EQ(gitsync::passes_run() - before, 1u);
    // Closing an unchanged note schedules nothing.
    before = gitsync::passes_run();
    // No write happened since the last pass, so this close has nothing to schedule.
    gitsync::git_sync_note_closed(note);
    settle(500ms);
    EXPECT_EQ(gitsync::passes_run(), before);
}

TEST_F(SyncTest, BigNoteIsAnnouncedOncePerRun)
{
    seed_two_clones();
    sync_folder(m_a);
    // A ten-minute delay keeps the scheduled pass from firing while the test runs.
    // clear_pending_syncs at the end drops it.
    gitsync::set_sync_delays_for_tests({ 10ms, 10min });
    fs::path big = m_a / "big.note";
    std::ofstream(big).put('x');
    // truncate grows the file to 60 << 20 = 62,914,560 bytes, which is reported as "mb":60.
    ASSERT_EQ(::truncate(big.c_str(), 60 << 20), 0);
    fs::path outside = m_world.root() / "outside.note";
    std::ofstream(outside).put('x');
    ASSERT_EQ(::truncate(outside.c_str(), 60 << 20), 0);
    // The same big note is written twice and a big note outside the synced folder once. Only one
    // announcement, for big.note, is expected.
    gitsync::git_sync_note_written(big.string());
    gitsync::git_sync_note_written(big.string());
    gitsync::git_sync_note_written(outside.string());
    EXPECT_EQ(
        m_app.take("git-big-note"), (std::vector<std::string> { "git-big-note {\"mb\":60,\"name\":\"big.note\"}" }));
    gitsync::clear_pending_syncs();
}

TEST_F(SyncTest, PdfCopyFailureShowsInTheDetail)
{
    seed_two_clones();
    sync_folder(m_a, true);
    gitsync::set_sync_delays_for_tests({ 10ms, 50ms });
    std::string note = (m_a / "notes/lecture.note").string();
    m_app.take();
    gitsync::git_sync_note_written(note);
    settle(300ms);
    bool shown = false;
    // Every git-sync event since the take() above is scanned for the PDF failure text. The state
    // check afterwards shows that the failure is reported in the detail without failing the pass.
    for (const std::string& event : m_app.take("git-sync"))
        shown = shown || event.find("PDF copy of lecture.note failed: ") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(gitsync::git_sync_status_snapshot().state, "ok");
}

} // namespace
