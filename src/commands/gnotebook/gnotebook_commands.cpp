// The AI notebook's commands: the pane's state and navigation, the notebook
// link, the remembered account, uploads of notes and media, questions and
// answers, the Audio Overview dialog, podcasts, and the log.
// Each reads its keys, calls src/gnotebook and shapes the answer.

#include "records/app/answers.h"
#include "records/app/args.h"
#include "src/commands/notes/json_answer.h"
#include "src/commands/registry.h"
#include "src/gnb_podcast/podcast.h"
#include "src/gnotebook/account.h"
#include "src/gnotebook/answers.h"
#include "src/gnotebook/audio.h"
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
    // The value gnb_go gives on success is dropped, so the answer is always null; only an error
    // from it reaches the caller.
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
    // "also" may be left out, and is then passed as false.
    return gnotebook::gnb_remember(
        context.args.string("notePath"), context.args.optional_boolean("also").value_or(false));
}

Result<json::Value> gnb_open_linked(CommandContext& context)
{
    // "account" is optional and is passed on as it arrives, absent or not.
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
    // With no remembered account the answer is null; otherwise it is the account member of what
    // gnb_account returned.
    return account ? json::Value(account->account) : json::Value();
}

Result<json::Value> gnb_set_account(CommandContext& context)
{
    // gnb_set_account gives no Result here, so this command cannot fail once its key is read and
    // always answers null.
    gnotebook::gnb_set_account(context.args.string("account"));
    return json::Value();
}

Result<Reply> gnb_add_notes(CommandContext& context)
{
    // The upload result goes out as the record writer's text rather than as a json::Value, so its
    // members keep their declared order; the app service is handed down for the upload itself.
    return answer_json_text(
        app::write_answer(TRY(gnotebook::gnb_add_notes(context.services.app, context.args.strings("notePaths")))));
}

Result<Reply> gnb_add_media(CommandContext& context)
{
    // The items are parsed before any upload begins, so a malformed list uploads nothing.
    auto items = app::read_media_sources_value(context.args.value("items"));
    // A parse failure becomes an argument error that names this command and the "items" key, with
    // the parser's own message.
    if (!items)
        return Error(argument_error(context.spec.name, "items", items.error().text()));
    return answer_json_text(app::write_answer(TRY(gnotebook::gnb_add_media(context.services.app, *items))));
}

// The vector is taken by value so each string can be moved into the array instead of copied; an
// empty vector gives an empty array, never null.
json::Value text_list(std::vector<std::string> texts)
{
    json::Array list;
    for (std::string& text : texts)
        list.emplace_back(std::move(text));
    return json::Value(std::move(list));
}

Result<json::Value> gnb_added(CommandContext& context)
{
    return text_list(gnotebook::gnb_added(context.args.strings("keys")));
}

Result<json::Value> gnb_log(CommandContext& context)
{
    return json::Value(gnotebook::gnb_log(context.args.string("line")));
}

Result<json::Value> gnb_ask(CommandContext& context)
{
    TRY(gnotebook::gnb_ask(context.args.string("text")));
    return json::Value();
}

Result<json::Value> gnb_reply(CommandContext&)
{
    return gnotebook::gnb_reply();
}

Result<json::Value> gnb_last_answer(CommandContext&)
{
    return json::Value(TRY(gnotebook::gnb_last_answer()));
}

Result<json::Value> gnb_show_source(CommandContext&)
{
    return json::Value(TRY(gnotebook::gnb_show_source()));
}

Result<json::Value> gnb_audio_options(CommandContext&)
{
    return gnotebook::gnb_audio_options();
}

Result<json::Value> gnb_audio_set(CommandContext& context)
{
    // "index" and "k" are read as unsigned 32-bit numbers and passed unchanged together with
    // "kind".
    TRY(gnotebook::gnb_audio_set(context.args.string("kind"), context.args.u32("index"), context.args.u32("k")));
    return json::Value();
}

Result<json::Value> gnb_audio_menu(CommandContext& context)
{
    json::Value choices = TRY(gnotebook::gnb_audio_menu(context.args.u32("index")));
    // Anything gnb_audio_menu gives that is not an array, null for example, becomes an empty
    // array, so the caller can always treat the answer as a list.
    return choices.is_array() ? choices : json::Value(json::Array());
}

Result<json::Value> gnb_audio_pick(CommandContext& context)
{
    TRY(gnotebook::gnb_audio_pick(context.args.u32("k")));
    return json::Value();
}

Result<json::Value> gnb_audio_choose(CommandContext& context)
{
    TRY(gnotebook::gnb_audio_choose(context.args.u32("index"), context.args.u32("k")));
    return json::Value();
}

Result<json::Value> gnb_audio_generate(CommandContext& context)
{
    TRY(gnotebook::gnb_audio_generate(context.args.string("focus")));
    return json::Value();
}

Result<json::Value> gnb_listen(CommandContext& context)
{
    TRY(gnotebook::gnb_listen(context.args.string("focus")));
    return json::Value();
}

Result<json::Value> gnb_audio_titles(CommandContext&)
{
    return text_list(TRY(gnb_podcast::gnb_audio_titles()));
}

Result<json::Value> gnb_audio_ready(CommandContext&)
{
    return text_list(TRY(gnb_podcast::gnb_audio_ready()));
}

Result<json::Value> gnb_podcast_ready(CommandContext& context)
{
    auto title = TRY(gnb_podcast::gnb_podcast_ready(context.args.strings("known")));
    // When gnb_podcast_ready gives no title the answer is null; otherwise the title string is
    // moved into the answer.
    return title ? json::Value(std::move(*title)) : json::Value();
}

Result<json::Value> gnb_podcast_download(CommandContext& context)
{
    // The download is given the app service along with the title; success answers null.
    TRY(gnb_podcast::gnb_podcast_download(context.services.app, context.args.string("title")));
    return json::Value();
}

} // namespace

// Each add is checked, so the first failing registration stops the rest and its error is returned;
// commands added before it stay registered.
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
    TRY(registry.add("gnb_ask", gnb_ask));
    TRY(registry.add("gnb_reply", gnb_reply));
    TRY(registry.add("gnb_last_answer", gnb_last_answer));
    TRY(registry.add("gnb_show_source", gnb_show_source));
    TRY(registry.add("gnb_audio_options", gnb_audio_options));
    TRY(registry.add("gnb_audio_set", gnb_audio_set));
    TRY(registry.add("gnb_audio_menu", gnb_audio_menu));
    TRY(registry.add("gnb_audio_pick", gnb_audio_pick));
    TRY(registry.add("gnb_audio_choose", gnb_audio_choose));
    TRY(registry.add("gnb_audio_generate", gnb_audio_generate));
    TRY(registry.add("gnb_listen", gnb_listen));
    TRY(registry.add("gnb_audio_titles", gnb_audio_titles));
    TRY(registry.add("gnb_audio_ready", gnb_audio_ready));
    TRY(registry.add("gnb_podcast_ready", gnb_podcast_ready));
    TRY(registry.add("gnb_podcast_download", gnb_podcast_download));
    return {};
}

} // namespace tn::commands
