// Commands about paths and the maintenance actions of the settings and
// feedback screens: what paths name, showing one in the file manager,
// uninstalling, and the diagnostics the feedback form can attach.

#include "config/app_context.h"
#include "records/app/answers.h"
#include "src/commands/registry.h"
#include "src/feedback/feedback.h"
#include "src/platform/file_manager.h"
#include "src/platform/process.h"
#include "src/platform/program_file.h"
#include "src/platform/user_folders.h"
#include "src/platform/webview_runtime.h"
#include "src/shell_open/path_kinds.h"
#include "src/uninstall/uninstaller.h"
#include "src/uninstall/wipe.h"

namespace tn::commands {

namespace {

Result<json::Value> paths_exist(CommandContext& context)
{
    json::Array kept;
    // The answer keeps only the paths existing_files returns, moved in the order it gives them.
    for (std::string& path : shell_open::existing_files(context.args.strings("paths")))
        kept.emplace_back(std::move(path));
    return json::Value(std::move(kept));
}

Result<Reply> classify_paths(CommandContext& context)
{
    std::vector<app::PathKind> kinds;
    for (const std::string& path : context.args.strings("paths"))
        kinds.push_back(
            app::PathKind { path, std::string(shell_open::path_kind_name(shell_open::classify_path(path))) });
    // Sent as record text so each entry keeps its member order.
    return Reply::json_text(app::write_answer(kinds));
}

Result<json::Value> reveal_path(CommandContext& context)
{
    TRY(platform::file_manager()->show_item(context.args.string("path")));
    return json::Value();
}

Result<json::Value> uninstall_app(CommandContext& context)
{
    // Wiping happens only when "wipe" is true, and it runs before the uninstaller starts; the
    // result of wipe is not checked here.
    if (context.args.boolean("wipe")) {
        const state::AppState& paths = context.services.app_state;
        uninstall::WipeTargets targets;
        targets.home_items = uninstall::load_home_items(paths.home);
        // The notes folder is taken as Documents/Tessarine under the user profile.
        targets.notes_folder = platform::user_profile_dir() / "Documents" / "Tessarine";
        targets.app_folder = paths.root;
        uninstall::wipe(targets);
    }
    // The uninstaller is started whether or not a wipe ran, and its answer is returned.
    auto answer = uninstall::start_uninstaller(platform::running_program_file(), *platform::processes());
    return json::Value(answer);
}

Result<json::Value> feedback_details(CommandContext& context)
{
    // The running application's version is used when there is one; otherwise the configured
    // constant is used.
    std::string app_version = context.services.app ? context.services.app->version() : std::string(config::kAppVersion);
    std::string engine_version = "unknown";
    if (auto runtime = platform::webview_runtime()) {
        // The engine version stays "unknown" unless a runtime exists and reports a non-empty
        // version.
        if (auto version = runtime->version(); version && !version->empty())
            engine_version = *version;
    }
    return json::Value(feedback::diagnostics_text(context.services.app_state, app_version, engine_version));
}

} // namespace

Result<void> register_path_commands(Registry& registry)
{
    TRY(registry.add("paths_exist", paths_exist));
    TRY(registry.add("classify_paths", classify_paths));
    TRY(registry.add("reveal_path", reveal_path));
    TRY(registry.add("uninstall_app", uninstall_app));
    TRY(registry.add("feedback_details", feedback_details));
    return {};
}

} // namespace tn::commands
