// The AI notebook's commands: the pane's state and navigation, the notebook
// link, the remembered account, uploads of notes and media, and the log.
// Each reads its keys, calls src/gnotebook and shapes the answer.

#include "records/app/answers.h"
#include "records/app/args.h"
#include "src/commands/notes/json_answer.h"
#include "src/commands/registry.h"
#include "src/gnotebook/account.h"
#include "src/gnotebook/link.h"
#include "src/gnotebook/log.h"
#include "src/gnotebook/uploads.h"

namespace tn::commands {

namespace {

Result<json::Value> gnb_state(CommandContext&)
{
    return gnotebook::gnb_state();
}

Result<json::Value> gnb_go(CommandContext& context)
{
    TRY(gnotebook::gnb_go(context.args.string("url")));
    return json::Value();
}

Result<json::Value> gnb_linked(CommandContext& context)
{
    return gnotebook::gnb_linked(context.args.string("notePath"));
}

Result<json::Value> gnb_sibling(CommandContext& context)
{
    return gnotebook::gnb_sibling(context.args.string("notePath"));
}

Result<json::Value> gnb_remember(CommandContext& context)
{
    return gnotebook::gnb_remember(
        context.args.string("notePath"), context.args.optional_boolean("also").value_or(false));
}

Result<json::Value> gnb_open_linked(CommandContext& context)
{
    TRY(gnotebook::gnb_open_linked(context.args.string("notePath"), context.args.optional_string("account")));
    return json::Value();
}

Result<json::Value> gnb_sync(CommandContext& context)
{
    return json::Value(TRY(gnotebook::gnb_sync(context.args.string("notePath"))));
}

Result<json::Value> gnb_goto_list(CommandContext& context)
{
    TRY(gnotebook::gnb_goto_list(context.args.optional_string("account")));
    return json::Value();
}

Result<json::Value> gnb_account(CommandContext&)
{
    auto account = gnotebook::gnb_account();
    return account ? json::Value(account->account) : json::Value();
}

Result<json::Value> gnb_set_account(CommandContext& context)
{
    gnotebook::gnb_set_account(context.args.string("account"));
    return json::Value();
}

Result<Reply> gnb_add_notes(CommandContext& context)
{
    return answer_json_text(
        app::write_answer(TRY(gnotebook::gnb_add_notes(context.services.app, context.args.strings("notePaths")))));
}

Result<Reply> gnb_add_media(CommandContext& context)
{
    auto items = app::read_media_sources_value(context.args.value("items"));
    if (!items)
        return Error(argument_error(context.spec.name, "items", items.error().text()));
    return answer_json_text(app::write_answer(TRY(gnotebook::gnb_add_media(context.services.app, *items))));
}

Result<json::Value> gnb_added(CommandContext& context)
{
    json::Array keys;
    for (std::string& key : gnotebook::gnb_added(context.args.strings("keys")))
        keys.emplace_back(std::move(key));
    return json::Value(std::move(keys));
}

Result<json::Value> gnb_log(CommandContext& context)
{
    return json::Value(gnotebook::gnb_log(context.args.string("line")));
}

} // namespace

Result<void> register_gnotebook_commands(Registry& registry)
{
    TRY(registry.add("gnb_state", gnb_state));
    TRY(registry.add("gnb_go", gnb_go));
    TRY(registry.add("gnb_linked", gnb_linked));
    TRY(registry.add("gnb_sibling", gnb_sibling));
    TRY(registry.add("gnb_remember", gnb_remember));
    TRY(registry.add("gnb_open_linked", gnb_open_linked));
    TRY(registry.add("gnb_sync", gnb_sync));
    TRY(registry.add("gnb_goto_list", gnb_goto_list));
    TRY(registry.add("gnb_account", gnb_account));
    TRY(registry.add("gnb_set_account", gnb_set_account));
    TRY(registry.add("gnb_add_notes", gnb_add_notes));
    TRY(registry.add("gnb_add_media", gnb_add_media));
    TRY(registry.add("gnb_added", gnb_added));
    TRY(registry.add("gnb_log", gnb_log));
    return {};
}

} // namespace tn::commands
