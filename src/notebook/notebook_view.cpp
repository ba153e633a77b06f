/*
 * Combines the notebook view state stored in ui-state.json with the sort order kept in the
 * notebook's .notebook_data, reading both on each call and writing the UI state before the record.
 */
#include "src/notebook/notebook_view.h"

#include "records/text/white_space.h"
#include "src/notebook/notebook_folder.h"
#include "src/state/state_files.h"

namespace tn::notebook {

app::NotebookUiState notebook_ui(const state::AppState& paths, const std::string& folder)
{
    app::UiState ui = state::load_ui_state(paths);
    // Entries are keyed by the folder string exactly as passed, so two spellings of one folder
    // keep separate entries.
    auto found = ui.notebooks.find(folder);
    app::NotebookUiState entry = found != ui.notebooks.end() ? found->second : app::default_notebook_entry();
    if (auto data = read_notebook_data(folder); data && data->sort && !data->sort->empty())
        entry.sort = *data->sort;
    return entry;
}

Result<void> set_notebook_ui(const state::AppState& paths, const std::string& folder, const app::NotebookUiState& entry)
{
    app::UiState ui = state::load_ui_state(paths);
    ui.notebooks[folder] = entry;
    TRY(state::write_ui_state(paths, ui));
    if (auto data = read_notebook_data(folder)) {
        std::string sort(text::trim_white_space(entry.sort));
        data->sort = sort.empty() ? std::string("name") : sort;
        (void)write_notebook_data(folder, data.value());
    }
    return {};
}

} // namespace tn::notebook
