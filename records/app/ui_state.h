#pragma once

// Where the main window stood and how each notebook view was left, kept in
// ui-state.json: the window placement, and per notebook folder the note
// list's order, width and fold, the last note and a camera per note.

#include "records/app/codecs.h"
#include "records/json/value.h"
#include "records/result.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tn::app {

// [x, y, zoom] of a note's canvas view.
using Camera = std::array<double, 3>;

struct WindowState {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t w = 0;
    uint32_t h = 0;
    bool maximized = false;

    friend bool operator==(const WindowState&, const WindowState&) = default;
};

struct NotebookUiState {
    // The members a read takes when their keys are absent; an entry made for
    // a notebook that has none is default_notebook_entry() instead.
    std::string sort = "name";
    uint32_t sidebar_width = 220;
    bool sidebar_collapsed = false;
    std::optional<std::string> last_note;
    // By note key, in ascending byte order.
    std::map<std::string, Camera> cams;
    std::optional<std::string> last_export_dir;

    friend bool operator==(const NotebookUiState&, const NotebookUiState&) = default;
};

struct UiState {
    uint32_t version = 1;
    WindowState window;
    // By notebook folder path, compared byte for byte.
    std::map<std::string, NotebookUiState> notebooks;

    friend bool operator==(const UiState&, const UiState&) = default;
};

inline constexpr uint32_t ui_state_version = 1;

// Version 1, the all-zero window, no notebooks.
UiState default_ui_state();
// sort "" and width 0, which the front end reads as "use your own default";
// not the values absent keys take on reading.
NotebookUiState default_notebook_entry();

// ui-state.json; a version of 0 reads as 1.
Result<UiState> read_ui_state(std::string_view text);
std::string write_ui_state_pretty(const UiState& state);

Result<WindowState> read_window_state_value(const json::Value& value);
std::string write_window_state_compact(const WindowState& window);

Result<NotebookUiState> read_notebook_ui_state_value(const json::Value& value);
std::string write_notebook_ui_state_compact(const NotebookUiState& state);

Result<Camera> read_camera_value(const json::Value& value);

} // namespace tn::app

namespace tn::json {

template<>
struct RecordTraits<app::WindowState> {
    static constexpr std::string_view name = "WindowState";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using W = app::WindowState;
        static const auto table = std::make_tuple(required<I32>("x", &W::x), required<I32>("y", &W::y),
            required<U32>("w", &W::w), required<U32>("h", &W::h), required<Bool>("maximized", &W::maximized));
        return table;
    }
};

template<>
struct RecordTraits<app::NotebookUiState> {
    static constexpr std::string_view name = "NotebookUiState";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using N = app::NotebookUiState;
        static const auto table = std::make_tuple(defaulted<Text>("sort", &N::sort, "name"),
            defaulted<U32>("sidebar_width", &N::sidebar_width, 220),
            defaulted<Bool>("sidebar_collapsed", &N::sidebar_collapsed, false),
            optional<Text>("last_note", &N::last_note),
            defaulted<MapOf<app::codec::Numbers<3>>>("cams", &N::cams, {}, Emit::WhenNotEmpty),
            optional<Text>("last_export_dir", &N::last_export_dir));
        return table;
    }
};

template<>
struct RecordTraits<app::UiState> {
    static constexpr std::string_view name = "UiState";
    static constexpr bool array_form = true;
    static const auto& fields()
    {
        using U = app::UiState;
        static const auto table = std::make_tuple(required<U32>("version", &U::version),
            defaulted<RecordOf<app::WindowState>>("window", &U::window, {}),
            defaulted<MapOf<RecordOf<app::NotebookUiState>>>("notebooks", &U::notebooks, {}));
        return table;
    }
};

} // namespace tn::json
