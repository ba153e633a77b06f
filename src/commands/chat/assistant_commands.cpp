// The chat assistants' commands: the panes, covering native views, the
// quick views, attachments, selection and staged pictures, and the Google
// sign-in page. Each reads its keys, calls src/chat_model and shapes the answer.

#include "records/app/args.h"
#include "src/chat_model/attach.h"
#include "src/chat_model/cover.h"
#include "src/chat_model/google.h"
#include "src/chat_model/panes.h"
#include "src/chat_model/picker.h"
#include "src/chat_model/quick_ask.h"
#include "src/chat_model/quick_views.h"
#include "src/chat_model/selection.h"
#include "src/commands/notes/json_answer.h"

namespace tn::commands {

namespace {

// Reads the four keys x, y, w and h as f64 values; the show, bounds and sign-in page commands all
// read their rectangle through this.
platform::ViewRect rect_of(const Args& args)
{
    return { args.f64("x"), args.f64("y"), args.f64("w"), args.f64("h") };
}

// Answers whatever assistant_show yields, wrapped as a JSON value; the application and the state
// root go along with the host and the rectangle.
Result<json::Value> assistant_show(CommandContext& context)
{
    return json::Value(TRY(chat_model::assistant_show(
        context.services.app, context.services.app_state.root, context.args.string("host"), rect_of(context.args))));
}

Result<json::Value> assistant_open(CommandContext& context)
{
    // The commands that only act answer JSON null on success, and a model failure passes through
    // TRY as the error answer.
    TRY(chat_model::assistant_open(context.args.string("host"), context.args.string("url")));
    return json::Value();
}

Result<json::Value> assistant_nav(CommandContext& context)
{
    TRY(chat_model::assistant_nav(context.args.string("host"), context.args.string("action")));
    return json::Value();
}

Result<json::Value> assistant_hide(CommandContext&)
{
    // Takes no arguments and calls hide_panes with an empty host text.
    chat_model::hide_panes("");
    return json::Value();
}

Result<json::Value> assistant_bounds(CommandContext& context)
{
    TRY(chat_model::assistant_bounds(context.args.string("host"), rect_of(context.args)));
    return json::Value();
}

Result<json::Value> assistant_focus(CommandContext& context)
{
    TRY(chat_model::assistant_focus(context.args.string("host")));
    return json::Value();
}

Result<json::Value> native_views_cover(CommandContext& context)
{
    std::optional<platform::ViewRect> rect;
    // rect is optional: without it the cover is set with no rectangle; with it the value must
    // parse as bounds, or the command fails before the cover is touched.
    if (context.args.has("rect")) {
        app::Bounds bounds = TRY(app::read_bounds_value(context.args.value("rect")));
        rect = platform::ViewRect { bounds.x, bounds.y, bounds.w, bounds.h };
    }
    chat_model::native_views_cover(context.args.boolean("on"), rect);
    return json::Value();
}

Result<json::Value> stage_analyze_png(CommandContext& context)
{
    return json::Value(TRY(chat_model::stage_analyze_png(context.args.string("pngB64"))));
}

Result<Reply> assistant_attach(CommandContext& context)
{
    // send defaults to false when it is absent; notePaths is read as a list of texts.
    chat_model::AttachRequest request { context.args.string("host"), context.args.strings("notePaths"),
        context.args.string("text"), context.args.optional_boolean("send").value_or(false) };
    // The result is written as JSON text by app::write_answer and returned as ready text, not as a
    // json::Value.
    return answer_json_text(app::write_answer(TRY(chat_model::assistant_attach(request))));
}

Result<json::Value> assistant_selection(CommandContext& context)
{
    return json::Value(TRY(chat_model::assistant_selection(context.args.string("host"))));
}

Result<json::Value> chat_status(CommandContext& context)
{
    return json::Value(TRY(chat_model::chat_status(context.services.app_state.root, context.args.string("host"))));
}

Result<json::Value> quick_release(CommandContext&)
{
    chat_model::quick_release();
    return json::Value();
}

Result<json::Value> quick_ask(CommandContext& context)
{
    const Args& args = context.args;
    chat_model::QuickAskRequest request;
    request.id = args.u64("id");
    request.host = args.string("host");
    request.text = args.string("text");
    request.fresh = args.boolean("fresh");
    // private defaults to false; notePaths and filePaths keep the request's defaults unless
    // present, and resume and prefs stay empty optionals when absent.
    request.is_private = args.optional_boolean("private").value_or(false);
    if (args.has("notePaths"))
        request.note_paths = args.strings("notePaths");
    if (args.has("filePaths"))
        request.file_paths = args.strings("filePaths");
    request.resume = args.optional_string("resume");
    request.prefs = args.optional_string("prefs");
    // The request goes out with the application and the state root, and success answers null.
    TRY(chat_model::run_quick_ask(context.services.app, context.services.app_state.root, request));
    return json::Value();
}

Result<json::Value> chat_model_command(CommandContext& context)
{
    const Args& args = context.args;
    // The model's result is the answer itself, with group and label passed only when given.
    return chat_model::chat_model_run(context.services.app_state.root, args.string("host"), args.string("action"),
        args.optional_string("group"), args.optional_string("label"));
}

Result<json::Value> quick_stop(CommandContext&)
{
    chat_model::quick_stop();
    return json::Value();
}

Result<json::Value> google_show(CommandContext& context)
{
    TRY(chat_model::google_show(context.services.app_state, rect_of(context.args)));
    return json::Value();
}

Result<json::Value> google_capture(CommandContext& context)
{
    return json::Value(TRY(chat_model::google_capture(context.services.app_state)));
}

Result<json::Value> google_hide(CommandContext&)
{
    chat_model::google_hide();
    return json::Value();
}

Result<json::Value> google_forget(CommandContext& context)
{
    // The forget call has no failure path here; its value is wrapped as it is.
    return json::Value(chat_model::google_forget(context.services.app_state));
}

Result<Reply> google_status(CommandContext& context)
{
    // The status has no failure path and is written as JSON text, as with the attach answer.
    return answer_json_text(app::write_answer(chat_model::google_status(context.services.app_state)));
}

} // namespace

Result<void> register_chat_commands(Registry& registry)
{
    // Each add goes through TRY, so the first failing registration stops the rest and its error is
    // returned.
    TRY(registry.add("assistant_show", assistant_show));
    TRY(registry.add("assistant_open", assistant_open));
    TRY(registry.add("assistant_nav", assistant_nav));
    TRY(registry.add("assistant_hide", assistant_hide));
    TRY(registry.add("assistant_bounds", assistant_bounds));
    TRY(registry.add("assistant_focus", assistant_focus));
    TRY(registry.add("native_views_cover", native_views_cover));
    TRY(registry.add("stage_analyze_png", stage_analyze_png));
    TRY(registry.add("assistant_attach", assistant_attach));
    TRY(registry.add("assistant_selection", assistant_selection));
    TRY(registry.add("chat_status", chat_status));
    TRY(registry.add("quick_release", quick_release));
    TRY(registry.add("quick_stop", quick_stop));
    TRY(registry.add("quick_ask", quick_ask));
    // The body chat_model_command is registered under the command name chat_model.
    TRY(registry.add("chat_model", chat_model_command));
    TRY(registry.add("google_show", google_show));
    TRY(registry.add("google_capture", google_capture));
    TRY(registry.add("google_hide", google_hide));
    TRY(registry.add("google_forget", google_forget));
    TRY(registry.add("google_status", google_status));
    return {};
}

} // namespace tn::commands
