#pragma once

// A notebook's view state (order, list width, last note, cameras) as the
// notebook screen reads and stores it. The state lives in ui-state.json; the
// sort order also lives in the notebook's own data, so that it travels with
// the folder to another computer and wins there.

#include "records/app/ui_state.h"
#include "records/result.h"
#include "src/state/app_paths.h"

#include <string>

namespace tn::notebook {

// The remembered entry, or the defaults for a notebook never seen; the sort
// order comes from the notebook's data when that names one.
app::NotebookUiState notebook_ui(const state::AppState& paths, const std::string& folder);

// Stores the entry whole in ui-state.json, then its sort order (trimmed,
// "name" when empty) in the notebook's data when the folder has readable
// data; a failure to write the data costs only the travelling copy.
Result<void> set_notebook_ui(
    const state::AppState& paths, const std::string& folder, const app::NotebookUiState& entry);

} // namespace tn::notebook
