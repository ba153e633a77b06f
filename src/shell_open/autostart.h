#pragma once

// Start with the system: an XDG autostart entry for the program.

#include "records/result.h"

#include <filesystem>

namespace tn::shell_open {

// $XDG_CONFIG_HOME/autostart/tessarine.desktop (or ~/.config/autostart/...).
std::filesystem::path autostart_entry_path();

// Writes the entry starting `program` (no extra arguments).
Result<void> enable_autostart(const std::filesystem::path& program);
// Removes the entry; a missing entry is fine.
Result<void> disable_autostart();
bool autostart_enabled();

} // namespace tn::shell_open
