#pragma once

// The rules of the settings and window-view state the front end stores:
// the Home tile size kept within its range when the settings are saved, and
// the per-notebook memory of the last note and each note's camera, bounded
// in size. Each loads its state file, changes the record and writes it whole.

#include "records/app/settings.h"
#include "records/app/ui_state.h"
#include "records/result.h"
#include "src/state/app_paths.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tn::state {

inline constexpr uint32_t min_home_tile_size = 112;
inline constexpr uint32_t max_home_tile_size = 240;
inline constexpr size_t max_notebook_cameras = 300;

// Writes the settings with the Home tile size clamped into 112..240 (a file
// written by hand keeps what it holds: only saving clamps); the record as
// written.
Result<app::Settings> save_settings(const AppState& paths, app::Settings settings);

// Stores `camera` as the view of `note` in a notebook's entry and `note` as
// its last note. A camera with a number that is not finite, or an empty
// note, changes nothing (false). Beyond 300 cameras the entries with the
// smallest other keys go: never the camera just stored, which the user is
// looking at.
bool remember_camera(app::NotebookUiState& entry, const std::string& note, const app::Camera& camera);

// remember_camera on the notebook's entry in ui-state.json (the default entry
// when it has none), written only when something changed.
Result<void> set_notebook_view(
    const AppState& paths, const std::string& notebook, const std::string& note, const app::Camera& camera);

} // namespace tn::state
