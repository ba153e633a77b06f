// The settings, window and notebook view-state commands, and the update
// notes. The rules (the tile size range, the sort order that travels with a
// notebook, the bounded camera memory) belong to src/state and src/notebook.

#include "config/app_context.h"
#include "records/app/settings.h"
#include "records/app/ui_state.h"
#include "src/commands/notes/json_answer.h"
#include "src/commands/state/state_commands.h"
#include "src/notebook/notebook_view.h"
#include "src/state/state_files.h"
#include "src/state/update_log.h"
#include "src/state/view_state.h"

namespace tn::commands {

namespace {

// Loading the settings cannot fail here; only creating the folders can, so once they exist an
// answer is always given.
Result<Reply> get_settings(CommandContext& context)
{
    TRY(state::ensure_app_dirs(context.services.app_state));
    return answer_json_text(app::write_settings_compact(state::load_settings(context.services.app_state)));
}

Result<json::Value> save_settings(CommandContext& context)
{
    // A value that does not read as settings fails before anything is written.
    app::Settings settings = TRY(app::read_settings_value(context.args.value("settings")));
    // The save answers the settings as stored, and these replace the sent ones, so the tray below
    // follows what was written.
    settings = TRY(state::save_settings(context.services.app_state, std::move(settings)));
    // Only after the write: a failed save leaves the tray as it was.
    if (context.services.app)
        context.services.app->set_tray_visible(settings.tray);
    return json::Value();
}

Result<Reply> get_window_state(CommandContext& context)
{
    // Only the window part of the UI state is answered; the load itself has no error path.
    return answer_json_text(app::write_window_state_compact(state::load_ui_state(context.services.app_state).window));
}

Result<json::Value> save_window_state(CommandContext& context)
{
    // Read, modify, write: the rest of the stored UI state is kept and only its window part is
    // replaced. A malformed window value fails before the write.
    app::UiState ui = state::load_ui_state(context.services.app_state);
    ui.window = TRY(app::read_window_state_value(context.args.value("window")));
    TRY(state::write_ui_state(context.services.app_state, ui));
    return json::Value();
}

Result<Reply> get_notebook_ui(CommandContext& context)
{
    // Answers the view state stored for the notebook at this path.
    app::NotebookUiState entry = notebook::notebook_ui(context.services.app_state, context.args.string("path"));
    return answer_json_text(app::write_notebook_ui_state_compact(entry));
}

Result<json::Value> set_notebook_ui(CommandContext& context)
{
    std::string path = context.args.string("path");
    // The "nbUi" value must read as a notebook UI state before anything is stored for the path.
    app::NotebookUiState entry = TRY(app::read_notebook_ui_state_value(context.args.value("nbUi")));
    TRY(notebook::set_notebook_ui(context.services.app_state, path, entry));
    return json::Value();
}

Result<json::Value> set_notebook_view(CommandContext& context)
{
    // The camera is stored per notebook path and note, and is read first so that a malformed "cam"
    // changes nothing.
    app::Camera camera = TRY(app::read_camera_value(context.args.value("cam")));
    TRY(state::set_notebook_view(
        context.services.app_state, context.args.string("path"), context.args.string("note"), camera));
    return json::Value();
}

std::string running_version(const CommandContext& context)
{
    // The running application's version when a handle is set, otherwise the version configured in
    // the build.
    return context.services.app ? context.services.app->version() : std::string(config::kAppVersion);
}

Result<Reply> update_note_history(CommandContext& context)
{
    // Answers the stored update notes as compact JSON text.
    return answer_json_text(app::write_update_notes_compact(state::update_note_history(context.services.app_state)));
}

Result<json::Value> record_update_note(CommandContext& context)
{
    // Version, notes and date are passed on as the strings sent, with no parsing here.
    TRY(state::record_update_note(context.services.app_state, context.args.string("version"),
        context.args.string("notes"), context.args.string("date")));
    return json::Value();
}

Result<Reply> take_update_announcement(CommandContext& context)
{
    // The announcement is looked up against the running version, so a run without an application
    // handle uses the configured version.
    auto note = TRY(state::take_update_announcement(context.services.app_state, running_version(context)));
    return answer_json_text(app::write_update_announcement(note));
}

} // namespace

Result<void> add_settings_commands(Registry& registry)
{
    TRY(registry.add("get_settings", get_settings));
    TRY(registry.add("save_settings", save_settings));
    TRY(registry.add("get_window_state", get_window_state));
    TRY(registry.add("save_window_state", save_window_state));
    TRY(registry.add("get_notebook_ui", get_notebook_ui));
    TRY(registry.add("set_notebook_ui", set_notebook_ui));
    TRY(registry.add("set_notebook_view", set_notebook_view));
    TRY(registry.add("update_note_history", update_note_history));
    TRY(registry.add("record_update_note", record_update_note));
    TRY(registry.add("take_update_announcement", take_update_announcement));
    return {};
}

} // namespace tn::commands
