// The settings, window and notebook view-state commands, and the update
// notes: each loads its state file, changes the record and writes it whole.

#include "config/app_context.h"
#include "records/app/notebook_data.h"
#include "records/app/settings.h"
#include "records/app/ui_state.h"
#include "src/commands/notes/json_answer.h"
#include "src/commands/state/state_commands.h"
#include "src/notebook/notebook_folder.h"
#include "src/state/state_files.h"
#include "src/state/text_trim.h"
#include "src/state/update_log.h"

#include <algorithm>
#include <cmath>

namespace tn::commands {

namespace {

constexpr uint32_t min_tile_size = 112;
constexpr uint32_t max_tile_size = 240;
constexpr size_t max_cameras = 300;

Result<Reply> get_settings(CommandContext& context)
{
    TRY(state::ensure_app_dirs(context.services.app_state));
    return answer_json_text(app::write_settings_compact(state::load_settings(context.services.app_state)));
}

Result<json::Value> save_settings(CommandContext& context)
{
    app::Settings settings = TRY(app::read_settings_value(context.args.value("settings")));
    settings.home_tile_size = std::clamp(settings.home_tile_size, min_tile_size, max_tile_size);
    TRY(state::write_settings(context.services.app_state, settings));
    // Only after the write: a failed save leaves the tray as it was.
    if (context.services.app)
        context.services.app->set_tray_visible(settings.tray);
    return json::Value();
}

Result<Reply> get_window_state(CommandContext& context)
{
    return answer_json_text(app::write_window_state_compact(state::load_ui_state(context.services.app_state).window));
}

Result<json::Value> save_window_state(CommandContext& context)
{
    app::UiState ui = state::load_ui_state(context.services.app_state);
    ui.window = TRY(app::read_window_state_value(context.args.value("window")));
    TRY(state::write_ui_state(context.services.app_state, ui));
    return json::Value();
}

Result<Reply> get_notebook_ui(CommandContext& context)
{
    std::string path = context.args.string("path");
    app::UiState ui = state::load_ui_state(context.services.app_state);
    auto found = ui.notebooks.find(path);
    app::NotebookUiState entry = found != ui.notebooks.end() ? found->second : app::default_notebook_entry();
    // The notebook's own data names its order when it travelled with the folder.
    if (auto data = notebook::read_notebook_data(path); data && data->sort && !data->sort->empty())
        entry.sort = *data->sort;
    return answer_json_text(app::write_notebook_ui_state_compact(entry));
}

Result<json::Value> set_notebook_ui(CommandContext& context)
{
    std::string path = context.args.string("path");
    app::NotebookUiState entry = TRY(app::read_notebook_ui_state_value(context.args.value("nbUi")));
    app::UiState ui = state::load_ui_state(context.services.app_state);
    ui.notebooks[path] = entry;
    TRY(state::write_ui_state(context.services.app_state, ui));
    if (auto data = notebook::read_notebook_data(path)) {
        std::string sort = state::trim_unicode_space(entry.sort);
        data->sort = sort.empty() ? std::string("name") : sort;
        (void)notebook::write_notebook_data(path, data.value());
    }
    return json::Value();
}

Result<json::Value> set_notebook_view(CommandContext& context)
{
    std::string path = context.args.string("path");
    std::string note = context.args.string("note");
    app::Camera camera = TRY(app::read_camera_value(context.args.value("cam")));
    if (!std::all_of(camera.begin(), camera.end(), [](double v) { return std::isfinite(v); }) || note.empty())
        return json::Value();
    app::UiState ui = state::load_ui_state(context.services.app_state);
    auto [found, added] = ui.notebooks.try_emplace(path, app::default_notebook_entry());
    app::NotebookUiState& entry = found->second;
    entry.last_note = note;
    entry.cams[note] = camera;
    // The smallest other key goes, never the camera just stored.
    while (entry.cams.size() > max_cameras) {
        auto victim = entry.cams.begin();
        if (victim->first == note)
            ++victim;
        entry.cams.erase(victim);
    }
    TRY(state::write_ui_state(context.services.app_state, ui));
    return json::Value();
}

std::string running_version(const CommandContext& context)
{
    return context.services.app ? context.services.app->version() : std::string(config::kAppVersion);
}

Result<Reply> update_note_history(CommandContext& context)
{
    return answer_json_text(app::write_update_notes_compact(state::update_note_history(context.services.app_state)));
}

Result<json::Value> record_update_note(CommandContext& context)
{
    TRY(state::record_update_note(context.services.app_state, context.args.string("version"),
        context.args.string("notes"), context.args.string("date")));
    return json::Value();
}

Result<Reply> take_update_announcement(CommandContext& context)
{
    auto note = TRY(state::take_update_announcement(context.services.app_state, running_version(context)));
    return answer_json_text(app::write_update_announcement(note));
}

} // namespace

void add_settings_commands(Registry& registry)
{
    (void)registry.add("get_settings", get_settings);
    (void)registry.add("save_settings", save_settings);
    (void)registry.add("get_window_state", get_window_state);
    (void)registry.add("save_window_state", save_window_state);
    (void)registry.add("get_notebook_ui", get_notebook_ui);
    (void)registry.add("set_notebook_ui", set_notebook_ui);
    (void)registry.add("set_notebook_view", set_notebook_view);
    (void)registry.add("update_note_history", update_note_history);
    (void)registry.add("record_update_note", record_update_note);
    (void)registry.add("take_update_announcement", take_update_announcement);
}

} // namespace tn::commands
