/*
 * Applies the saving rules for settings and notebook views. save_settings clamps the tile size
 * before writing. set_notebook_view loads ui-state.json, updates the notebook's entry through
 * remember_camera and writes the file back.
 */
#include "src/state/view_state.h"

#include "src/state/state_files.h"

#include <algorithm>
#include <cmath>

namespace tn::state {

namespace {

bool storable(const std::string& note, const app::Camera& camera)
{
    return !note.empty() && std::all_of(camera.begin(), camera.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

Result<app::Settings> save_settings(const AppState& paths, app::Settings settings)
{
    settings.home_tile_size = std::clamp(settings.home_tile_size, min_home_tile_size, max_home_tile_size);
    TRY(write_settings(paths, settings));
    return settings;
}

bool remember_camera(app::NotebookUiState& entry, const std::string& note, const app::Camera& camera)
{
    if (!storable(note, camera))
        return false;
    entry.last_note = note;
    entry.cams[note] = camera;
    // Entries are erased from the front of the map, skipping the note just stored, so the loop
    // stops only once the size is back at the limit and that camera is still present.
    while (entry.cams.size() > max_notebook_cameras) {
        auto victim = entry.cams.begin();
        if (victim->first == note)
            ++victim;
        entry.cams.erase(victim);
    }
    return true;
}

Result<void> set_notebook_view(
    const AppState& paths, const std::string& notebook, const std::string& note, const app::Camera& camera)
{
    // Checked before loading: a call that stores nothing touches no file.
    if (!storable(note, camera))
        return {};
    app::UiState ui = load_ui_state(paths);
    auto [found, added] = ui.notebooks.try_emplace(notebook, app::default_notebook_entry());
    remember_camera(found->second, note, camera);
    return write_ui_state(paths, ui);
}

} // namespace tn::state
