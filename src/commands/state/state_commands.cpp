#include "src/commands/state/state_commands.h"

#include "config/update_server.h"

void tn::commands::register_state_commands(Registry& registry)
{
    add_settings_commands(registry);
    add_home_commands(registry);
    add_side_commands(registry);
    add_feedback_commands(registry, config::update_server_origin());
}
