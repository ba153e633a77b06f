/*
 * Converts ui-state.json and two of its parts, the window and one notebook's entry, between JSON
 * and their records, each through the RecordOf codec of its field table. Cameras use a
 * three-number codec. Reading the whole file also turns a version of 0 into the current version.
 */
#include "records/app/ui_state.h"

#include "records/json/record_io.h"

namespace tn::app {

using UiStateCodec = json::RecordOf<UiState>;
using WindowCodec = json::RecordOf<WindowState>;
using NotebookUiCodec = json::RecordOf<NotebookUiState>;

UiState default_ui_state()
{
    return UiState {};
}

NotebookUiState default_notebook_entry()
{
    NotebookUiState entry;
    // Clears the struct's member defaults (sort "name", width 220), so a new entry carries an
    // empty sort and zero width rather than the values a read fills in for absent keys.
    entry.sort.clear();
    entry.sidebar_width = 0;
    return entry;
}

Result<UiState> read_ui_state(std::string_view text)
{
    UiState state = TRY(json::decode_text<UiStateCodec>(text));
    if (state.version == 0)
        state.version = ui_state_version;
    return state;
}

std::string write_ui_state_pretty(const UiState& state)
{
    return json::encode<UiStateCodec>(state, json::Writer::Style::Pretty);
}

Result<WindowState> read_window_state_value(const json::Value& value)
{
    return json::decode_value<WindowCodec>(value);
}

std::string write_window_state_compact(const WindowState& window)
{
    return json::encode<WindowCodec>(window, json::Writer::Style::Compact);
}

Result<NotebookUiState> read_notebook_ui_state_value(const json::Value& value)
{
    return json::decode_value<NotebookUiCodec>(value);
}

std::string write_notebook_ui_state_compact(const NotebookUiState& state)
{
    return json::encode<NotebookUiCodec>(state, json::Writer::Style::Compact);
}

Result<Camera> read_camera_value(const json::Value& value)
{
    return json::decode_value<codec::Numbers<3>>(value);
}

} // namespace tn::app
