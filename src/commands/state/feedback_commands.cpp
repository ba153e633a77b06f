// The feedback mailbox's server exchanges, asynchronous so that a slow or
// stalled server never holds up the window's other commands. The
// diagnostics text is answered by feedback_details with the path commands.

#include "src/commands/state/state_commands.h"
#include "src/feedback/feedback.h"

namespace tn::commands {

Result<void> add_feedback_commands(Registry& registry, std::string origin)
{
    TRY(registry.add("feedback_list", [origin](CommandContext& context) -> Result<json::Value> {
        return feedback::feedback_list(context.services.app_state, origin);
    }));
    TRY(registry.add("feedback_send", [origin](CommandContext& context) -> Result<json::Value> {
        return feedback::feedback_send(context.services.app_state, origin, context.args.string("body"));
    }));
    TRY(registry.add("feedback_reply", [origin](CommandContext& context) -> Result<json::Value> {
        return feedback::feedback_reply(
            context.services.app_state, origin, context.args.string("threadId"), context.args.string("body"));
    }));
    TRY(registry.add("feedback_seen", [origin](CommandContext& context) -> Result<json::Value> {
        TRY(feedback::feedback_seen(context.services.app_state, origin, context.args.string("threadId")));
        return json::Value();
    }));
    return {};
}

} // namespace tn::commands
