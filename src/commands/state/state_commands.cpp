/*
 * Registers the state commands group by group, stopping at the first group that fails; the
 * feedback group talks to the configured update server.
 */
#include "src/commands/state/state_commands.h"

#include "config/update_server.h"

tn::Result<void> tn::commands::register_state_commands(Registry& registry)
{
    TRY(add_settings_commands(registry));
    TRY(add_home_commands(registry));
    TRY(add_side_commands(registry));
    TRY(add_feedback_commands(registry, config::update_server_origin()));
    return {};
}
