/*
 * Reads and writes the JSON state files through the atomic writer, one loader and writer pair per
 * file. Each loader falls back to its defaults when load_state_file gives nothing, and settings
 * and the ignored list are upgraded on load.
 */
#include "src/state/state_files.h"

#include "src/atomic/atomic_write.h"

namespace tn::state {

namespace fs = std::filesystem;

std::optional<std::string> read_state_bytes(const fs::path& file)
{
    auto bytes = atomic::read_file_bytes(file);
    if (bytes.is_error())
        return std::nullopt;
    return bytes.release_value();
}

Result<void> write_state_file(const fs::path& file, const std::string& bytes)
{
    // No backup copy is kept of state files.
    return atomic::whole(atomic::write_file_atomic(file, bytes, atomic::Backup::No));
}

app::Settings load_settings(const AppState& paths)
{
    auto loaded = load_state_file(paths.settings, app::read_settings);
    if (!loaded)
        return app::default_settings();
    app::Settings settings = std::move(*loaded);
    // Only a lower version migrates; writing the new version back makes the change happen once,
    // and a failed write means it runs again on the next load.
    if (settings.version < app::settings_version) {
        // Older versions could leave updates off for good; version 2 turns
        // them back on once.
        settings.update_on_exit = true;
        settings.version = app::settings_version;
        (void)write_settings(paths, settings);
    }
    return settings;
}

Result<void> write_settings(const AppState& paths, const app::Settings& settings)
{
    return write_state_file(paths.settings, app::write_settings_pretty(settings));
}

app::UiState load_ui_state(const AppState& paths)
{
    // The reader already lifts version 0 to 1; that is not written back.
    auto loaded = load_state_file(paths.ui_state, app::read_ui_state);
    // Whatever version the reader produced is used as it is; this loader never writes.
    return loaded ? std::move(*loaded) : app::default_ui_state();
}

Result<void> write_ui_state(const AppState& paths, const app::UiState& state)
{
    return write_state_file(paths.ui_state, app::write_ui_state_pretty(state));
}

app::Ignored load_ignored(const AppState& paths)
{
    auto loaded = load_state_file(paths.ignored, app::read_ignored);
    if (!loaded)
        return app::default_ignored();
    // Version 0 is lifted to 1 in memory only; nothing is written back.
    if (loaded->version == 0)
        loaded->version = 1;
    return std::move(*loaded);
}

Result<void> write_ignored(const AppState& paths, const app::Ignored& ignored)
{
    return write_state_file(paths.ignored, app::write_ignored_pretty(ignored));
}

} // namespace tn::state
