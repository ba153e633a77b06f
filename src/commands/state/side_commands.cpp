// The side features' commands: the checklist and the study presets.

#include "src/checklist/checklist.h"
#include "src/commands/notes/json_answer.h"
#include "src/commands/state/state_commands.h"
#include "src/presets/study_preset.h"

namespace tn::commands {

namespace {

Result<json::Value> checklist_load(CommandContext& context)
{
    // The checklist is answered as a JSON string value, not parsed, and checklist_save takes it
    // back in the same string form under "json".
    return json::Value(checklist::checklist_load(context.services.app_state));
}

Result<json::Value> checklist_save(CommandContext& context)
{
    TRY(checklist::checklist_save(context.services.app_state, context.args.string("json")));
    return json::Value();
}

Result<Reply> study_preset_info(CommandContext& context)
{
    // Needs only the preset id, not the application state; any error from the lookup passes
    // through TRY unchanged.
    auto info = TRY(presets::study_preset_info(context.args.string("presetId")));
    return answer_json_text(presets::write_info_compact(info));
}

Result<Reply> create_study_preset(CommandContext& context)
{
    // Creates the preset under "root", with "createFolders" passed on as sent, and answers the
    // result as compact JSON text.
    auto result = TRY(presets::create_study_preset(context.services.app_state, context.args.string("presetId"),
        context.args.string("root"), context.args.boolean("createFolders")));
    return answer_json_text(presets::write_result_compact(result));
}

} // namespace

Result<void> add_side_commands(Registry& registry)
{
    // Any refused name fails the group here, and the commands after it stay unregistered.
    TRY(registry.add("checklist_load", checklist_load));
    TRY(registry.add("checklist_save", checklist_save));
    TRY(registry.add("study_preset_info", study_preset_info));
    TRY(registry.add("create_study_preset", create_study_preset));
    return {};
}

} // namespace tn::commands
