#pragma once

#include <atomic>

namespace tn::commands {

// Set by the tray's Quit and never cleared: the close that follows is meant
// to end the program, not to hide it in the tray.
std::atomic<bool>& force_quit_flag();

} // namespace tn::commands
