#include "src/gitsync/pass_runner.h"

#include "src/gitsync/note_tracking.h"
#include "src/gitsync/sync_pass.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace tn::gitsync {

namespace {

std::mutex g_pass_lock;
std::atomic<bool> g_rerun_requested { false };
std::atomic<uint64_t> g_passes { 0 };

std::mutex g_delays_mutex;
SyncDelays g_delays;

void publish_outcome(const StepOutcome& outcome)
{
    GitSyncStatus status = git_sync_status_snapshot();
    if (auto* done = std::get_if<StepDone>(&outcome)) {
        status.state = "ok";
        status.code.clear();
        std::string notices = take_sync_notices();
        status.detail = done->warnings + (done->warnings.empty() || notices.empty() ? "" : " ") + notices;
        status.conflicts.clear();
        status.at = local_time_rfc3339();
    } else if (auto* conflicts = std::get_if<StepConflicts>(&outcome)) {
        status.state = "conflict";
        status.code.clear();
        status.detail = conflicts->detail;
        status.conflicts = conflicts->conflicts;
    } else {
        const auto& error = std::get<GitError>(outcome);
        status.state = "error";
        status.code = error.code;
        status.detail = error.detail;
        status.conflicts.clear();
    }
    publish_git_sync_status(status);
}

// The passes of one run, under the pass lock.
void run_passes(const std::string& folder)
{
    do {
        g_rerun_requested = false;
        GitSyncStatus syncing = git_sync_status_snapshot();
        syncing.state = "syncing";
        publish_git_sync_status(syncing);
        StepOutcome outcome = git_sync_step(folder);
        ++g_passes;
        publish_outcome(outcome);
        if (std::holds_alternative<StepConflicts>(outcome)) {
            // The user has to choose first; another pass would only repeat this.
            g_rerun_requested = false;
            break;
        }
    } while (g_rerun_requested);
}

} // namespace

SyncDelays sync_delays()
{
    std::scoped_lock lock(g_delays_mutex);
    return g_delays;
}

void set_sync_delays_for_tests(SyncDelays delays)
{
    std::scoped_lock lock(g_delays_mutex);
    g_delays = delays;
}

uint64_t passes_run()
{
    return g_passes.load();
}

GitSyncStatus run_git_sync()
{
    auto folder = git_sync_folder();
    if (!folder) {
        GitSyncStatus off = status_with_state("off");
        publish_git_sync_status(off);
        return off;
    }
    std::unique_lock lock(g_pass_lock, std::try_to_lock);
    if (lock.owns_lock()) {
        run_passes(*folder);
        return git_sync_status_snapshot();
    }
    g_rerun_requested = true;
    lock.lock();
    // A request that came after the runner's last look is not dropped: the
    // waiter that finds it still pending runs the pass itself.
    if (g_rerun_requested) {
        if (auto current = git_sync_folder())
            run_passes(*current);
    }
    return git_sync_status_snapshot();
}

void start_git_sync(platform::AppHandle& app)
{
    set_sync_app(app);
    install_note_hooks();
    if (!git_sync_folder()) {
        publish_git_sync_status(status_with_state("off"));
        return;
    }
    std::thread([] {
        std::this_thread::sleep_for(sync_delays().startup);
        (void)run_git_sync();
    }).detach();
}

} // namespace tn::gitsync
