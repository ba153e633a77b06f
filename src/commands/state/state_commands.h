#pragma once

// The application-state commands, registered in groups by the files that
// hold their bodies.

#include "src/commands/registry.h"

#include <string>

namespace tn::commands {

Result<void> add_settings_commands(Registry& registry);
Result<void> add_home_commands(Registry& registry);
Result<void> add_side_commands(Registry& registry);
// The mailbox commands against the server at `origin` (tests give a local one).
Result<void> add_feedback_commands(Registry& registry, std::string origin);

} // namespace tn::commands
