#pragma once

#include "src/commands/registry.h"

namespace tn::commands {

// The nine note and notebook commands; called by register_note_commands.
Result<void> add_notebook_commands(Registry& registry);

} // namespace tn::commands
