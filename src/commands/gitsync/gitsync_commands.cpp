// The git sync commands of the sync panel. The asynchronous ones already run
// on the blocking pool; their git work happens right here.

#include "src/commands/registry.h"
#include "src/gitsync/damaged_notes.h"
#include "src/gitsync/note_tracking.h"
#include "src/gitsync/pass_runner.h"
#include "src/gitsync/resolve.h"
#include "src/gitsync/sync_status.h"
#include "src/pdf_copies/pdf_copies.h"

#include <exception>

namespace tn::commands {

namespace {

// Events need the application; the host hands it over at start-up, and
// headless runs (tn-invoke) through the services.
void remember_app(CommandContext& context)
{
    // Without an application in the services, nothing is handed over.
    if (context.services.app)
        gitsync::set_sync_app(*context.services.app);
}

Result<Reply> status_reply(const gitsync::GitSyncStatus& status)
{
    // Status answers are sent as ready JSON text built by status_json.
    return Reply::json_text(gitsync::status_json(status));
}

// A pass that ends without a result answers the empty status, never an error.
template<typename Work>
Result<Reply> pass_reply(Work work)
{
    // Only std::exception is caught, and the answer is then a default-built GitSyncStatus.
    try {
        return status_reply(work());
    } catch (const std::exception&) {
        return status_reply(gitsync::GitSyncStatus {});
    }
}

Result<Reply> git_sync_status(CommandContext& context)
{
    remember_app(context);
    return status_reply(gitsync::git_sync_status());
}

Result<json::Value> git_sync_note_opened(CommandContext& context)
{
    // Unlike the close, the open does not hand over the application.
    gitsync::git_sync_note_opened(context.args.string("path"));
    return json::Value();
}

Result<json::Value> git_sync_note_closed(CommandContext& context)
{
    remember_app(context);
    gitsync::git_sync_note_closed(context.args.string("path"));
    return json::Value();
}

Result<Reply> git_sync_run(CommandContext& context)
{
    remember_app(context);
    return pass_reply([] { return gitsync::run_git_sync(); });
}

Result<Reply> git_sync_on_exit(CommandContext& context)
{
    remember_app(context);
    return pass_reply([] {
        // Pending syncs are cleared before the final pass runs.
        gitsync::clear_pending_syncs();
        return gitsync::run_git_sync();
    });
}

Result<Reply> git_sync_check(CommandContext& context)
{
    std::string folder = context.args.string("folder");
    // A check that throws answers "other" with two empty texts instead of an error.
    try {
        return Reply::json_text(gitsync::remote_check_json(gitsync::git_sync_check_task(folder)));
    } catch (const std::exception&) {
        return Reply::json_text(gitsync::remote_check_json({ "other", "", "" }));
    }
}

Result<Reply> git_sync_resolve(CommandContext& context)
{
    remember_app(context);
    // Here a failure returned as a result becomes an error answer; only the run and exit passes
    // turn exceptions into the empty status.
    auto status = TRY(gitsync::git_sync_resolve(context.args.string("path"), context.args.string("keep")));
    return status_reply(status);
}

Result<json::Value> git_sync_incoming_version(CommandContext& context)
{
    return json::Value(TRY(gitsync::git_sync_incoming_version(context.args.string("path"))));
}

Result<json::Value> git_sync_damaged(CommandContext&)
{
    json::Array paths;
    // The damaged note paths are answered as a JSON array of texts, which is empty when there are
    // none.
    for (const std::string& path : gitsync::git_sync_damaged_notes())
        paths.emplace_back(path);
    return json::Value(std::move(paths));
}

Result<json::Value> git_sync_restore_synced(CommandContext& context)
{
    remember_app(context);
    return json::Value(TRY(gitsync::git_sync_restore_synced(context.args.string("path"))));
}

Result<Reply> git_sync_undo_big(CommandContext& context)
{
    remember_app(context);
    auto status = TRY(gitsync::git_sync_undo_big_task());
    return status_reply(status);
}

} // namespace

Result<void> register_gitsync_commands(Registry& registry)
{
    // Note saves report to git sync from here on, also without the desktop.
    gitsync::install_note_hooks();
    pdf_copies::install_for_git_sync();
    // The first failing add stops registration and returns its error.
    TRY(registry.add("git_sync_status", git_sync_status));
    TRY(registry.add("git_sync_note_opened", git_sync_note_opened));
    TRY(registry.add("git_sync_note_closed", git_sync_note_closed));
    TRY(registry.add("git_sync_run", git_sync_run));
    TRY(registry.add("git_sync_on_exit", git_sync_on_exit));
    TRY(registry.add("git_sync_check", git_sync_check));
    TRY(registry.add("git_sync_resolve", git_sync_resolve));
    TRY(registry.add("git_sync_incoming_version", git_sync_incoming_version));
    TRY(registry.add("git_sync_undo_big", git_sync_undo_big));
    TRY(registry.add("git_sync_damaged", git_sync_damaged));
    TRY(registry.add("git_sync_restore_synced", git_sync_restore_synced));
    return {};
}

} // namespace tn::commands
