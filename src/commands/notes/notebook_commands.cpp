// The note and notebook commands: each reads its keys, calls one operation
// of src/notebook and shapes the answer.

#include "src/commands/notes/notebook_commands.h"
#include "records/app/answers.h"
#include "records/app/notebook_data.h"
#include "src/commands/notes/json_answer.h"
#include "src/notebook/notebook_ops.h"

namespace tn::commands {

namespace {

Result<Reply> create_note(CommandContext& context)
{
    // The new note's summary is sent as record text to keep its member order.
    app::NoteSummary summary = TRY(notebook::create_note(context.args.string("notebookPath")));
    return answer_json_text(app::write_answer(summary));
}

Result<json::Value> create_blank_note(CommandContext& context)
{
    // Only the app state is passed; the command reads no keys.
    return json::Value(TRY(notebook::create_blank_note(context.services.app_state)));
}

Result<json::Value> create_notebook(CommandContext& context)
{
    // The new notebook is made under "parent" with the given "name", and the value create_notebook
    // returns is the answer.
    return json::Value(TRY(notebook::create_notebook(
        context.services.app_state, context.args.string("parent"), context.args.string("name"))));
}

Result<json::Value> rename_note(CommandContext& context)
{
    return json::Value(TRY(notebook::rename_note(
        context.services.app_state, context.args.string("path"), context.args.string("newTitle"))));
}

Result<json::Value> add_today_title(CommandContext& context)
{
    // Home follows the date rename as it follows rename_note.
    return json::Value(TRY(notebook::add_today_title(
        context.services.app_state, context.args.string("path"), context.args.optional_string("format"))));
}

Result<json::Value> delete_note(CommandContext& context)
{
    // Only the path is passed; success answers null.
    TRY(notebook::delete_note(context.args.string("path")));
    return json::Value();
}

Result<json::Value> save_separators(CommandContext& context)
{
    // The separators are parsed before anything is saved, so a malformed value leaves the notebook
    // unchanged.
    app::Separators separators = TRY(app::read_separators_value(context.args.value("separators")));
    TRY(notebook::save_separators(context.args.string("path"), separators));
    return json::Value();
}

Result<json::Value> set_notebook_meta(CommandContext& context)
{
    // "name" and "description" are each optional and passed on as they arrive.
    TRY(notebook::set_notebook_meta(context.services.app_state, context.args.string("path"),
        context.args.optional_string("name"), context.args.optional_string("description")));
    return json::Value();
}

Result<json::Value> set_notebook_cover(CommandContext& context)
{
    // The "imageB64" text is passed on unchanged; this command does not decode it.
    TRY(notebook::set_notebook_cover(
        context.services.app_state, context.args.string("path"), context.args.string("imageB64")));
    return json::Value();
}

} // namespace

// Each add is checked, so the first failure stops the rest.
Result<void> add_notebook_commands(Registry& registry)
{
    TRY(registry.add("create_note", create_note));
    TRY(registry.add("create_blank_note", create_blank_note));
    TRY(registry.add("create_notebook", create_notebook));
    TRY(registry.add("rename_note", rename_note));
    TRY(registry.add("add_today_title", add_today_title));
    TRY(registry.add("delete_note", delete_note));
    TRY(registry.add("save_separators", save_separators));
    TRY(registry.add("set_notebook_meta", set_notebook_meta));
    TRY(registry.add("set_notebook_cover", set_notebook_cover));
    return {};
}

} // namespace tn::commands
