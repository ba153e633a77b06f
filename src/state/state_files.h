#pragma once

// settings.json, ui-state.json and ignored.json: read fresh on every use,
// written whole. Loading never fails: a missing file gives the defaults, a
// damaged one is moved aside ("<name>.corrupt-<stamp>") and gives the
// defaults, so nothing the user had is ever overwritten unseen.

#include "records/app/settings.h"
#include "records/app/state_files.h"
#include "records/app/ui_state.h"
#include "records/result.h"
#include "src/state/app_paths.h"

#include "src/state/folders.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace tn::state {

// Version 2 settings; an older file is migrated (update_on_exit on) and
// written back, a failed write being ignored.
// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_state_bytes(const std::filesystem::path& file);

app::Settings load_settings(const AppState& paths);
Result<void> write_settings(const AppState& paths, const app::Settings& settings);

app::UiState load_ui_state(const AppState& paths);
Result<void> write_ui_state(const AppState& paths, const app::UiState& state);

app::Ignored load_ignored(const AppState& paths);
Result<void> write_ignored(const AppState& paths, const app::Ignored& ignored);

// The shared loading steps: nothing when the file's metadata cannot be read
// (as a rule, it does not exist); else the parsed record; else the file is
// moved aside and the answer is nothing. A folder standing at the file's
// place is no damaged file and is left where it is.
template<typename Parse>
auto load_state_file(const std::filesystem::path& file, Parse parse)
    -> std::optional<std::decay_t<decltype(parse(std::string_view()).value())>>
{
    std::error_code missing;
    auto status = std::filesystem::status(file, missing);
    if (missing)
        return std::nullopt;
    if (std::filesystem::is_directory(status))
        return std::nullopt;
    if (std::optional<std::string> bytes = read_state_bytes(file)) {
        auto parsed = parse(std::string_view(*bytes));
        if (parsed.is_ok())
            return parsed.release_value();
    }
    move_aside_corrupt(file);
    return std::nullopt;
}

// Pretty bytes through the atomic writer, no backup; the writer's whole text.
Result<void> write_state_file(const std::filesystem::path& file, const std::string& bytes);

} // namespace tn::state
