#pragma once

// What the tray's menu items and clicks do, apart from the toolkit.

#include <string_view>

namespace tn::lib {

enum class TrayAction { Nothing, ShowWindow, CloseWindow, Exit };

// "show" brings the window back; "quit" raises the force-quit flag and asks
// the window to close (the front end's close flow then ends the program), or
// ends it at once when the window is gone.
TrayAction tray_menu_action(std::string_view id, bool main_window_exists);

} // namespace tn::lib
