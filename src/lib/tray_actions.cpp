/*
 * Maps a tray menu id to what the caller should do.
 */
#include "src/lib/tray_actions.h"

#include "src/commands/shell/shell_flags.h"

namespace tn::lib {

TrayAction tray_menu_action(std::string_view id, bool main_window_exists)
{
    if (id == "show")
        return TrayAction::ShowWindow;
    if (id != "quit")
        return TrayAction::Nothing;
    // The flag is raised before the action is returned, so it is already set when the caller
    // closes the window.
    commands::force_quit_flag().exchange(true);
    return main_window_exists ? TrayAction::CloseWindow : TrayAction::Exit;
}

} // namespace tn::lib
