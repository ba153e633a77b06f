// The Moodle pane's commands: placing and driving the pane, the saved
// sign-in and the two-factor key. Each reads its keys and calls src/moodle.

#include "records/app/args.h"
#include "src/commands/registry.h"
#include "src/moodle/codes.h"
#include "src/moodle/course_pages.h"
#include "src/moodle/login.h"
#include "src/moodle/pane.h"
#include "src/moodle/session.h"

namespace tn::commands {

namespace {

// The pane's events go to the running application of the first command.
const state::AppState& paths(CommandContext& context)
{
    // Every call made with an application present stores it in the Moodle session; a call without
    // one leaves whatever was stored before, and the app state is returned either way.
    if (context.services.app)
        moodle::session().app = context.services.app;
    return context.services.app_state;
}

Result<moodle::Bounds> bounds_of(CommandContext& context)
{
    // A malformed "bounds" value fails here, before any pane work is done.
    app::Bounds bounds = TRY(app::read_bounds_value(context.args.value("bounds")));
    // The app bounds are copied field by field into the pane's own Bounds type.
    return moodle::Bounds { bounds.x, bounds.y, bounds.w, bounds.h };
}

// Wraps a Result<void> step as a command body that answers null, calling paths first so the
// session gets the application even when the step needs no paths.
template<typename F>
CommandBody null_answer(F work)
{
    return [work](CommandContext& context) -> Result<Reply> {
        paths(context);
        TRY(work(context));
        return Reply(json::Value());
    };
}

Result<json::Value> moodle_show(CommandContext& context)
{
    moodle::Bounds bounds = TRY(bounds_of(context));
    // The bounds are read first, so bad bounds fail before the webview is created; the pane is
    // given the app state's root.
    return json::Value(TRY(moodle::ensure_moodle_webview(paths(context).root, context.args.string("url"), bounds)));
}

Result<json::Value> moodle_totp_code(CommandContext& context)
{
    moodle::TotpNow now = TRY(moodle::moodle_totp_code(paths(context)));
    // The seconds left are sent as an unsigned 64-bit number beside the code.
    return json::Value(json::Object::from_members(
        { { "code", json::Value(now.code) }, { "left", json::Value(static_cast<uint64_t>(now.left)) } }));
}

Result<json::Value> get_notebook_moodle(CommandContext& context)
{
    std::optional<int64_t> course = TRY(moodle::get_notebook_moodle(context.args.string("path")));
    // A notebook with no course answers null.
    return course ? json::Value(*course) : json::Value();
}

Result<json::Value> set_notebook_moodle(CommandContext& context)
{
    std::optional<int64_t> course;
    // Without "courseId" an empty optional is passed on; with it, the value is read as a signed
    // 64-bit number.
    if (context.args.has("courseId"))
        course = context.args.i64("courseId");
    TRY(moodle::set_notebook_moodle(context.args.string("path"), course));
    return json::Value();
}

} // namespace

Result<void> register_moodle_commands(Registry& registry)
{
    TRY(registry.add("get_notebook_moodle", get_notebook_moodle));
    TRY(registry.add("set_notebook_moodle", set_notebook_moodle));
    TRY(registry.add("moodle_show", moodle_show));
    TRY(registry.add(
        "moodle_warm", null_answer([](CommandContext& c) { return moodle::moodle_warm_start(paths(c)); })));
    TRY(registry.add("moodle_bounds",
        null_answer([](CommandContext& c) -> Result<void> { return moodle::moodle_bounds(TRY(bounds_of(c))); })));
    // moodle_hide returns nothing, so the lambda answers success itself.
    TRY(registry.add("moodle_hide", null_answer([](CommandContext&) -> Result<void> {
        moodle::moodle_hide();
        return {};
    })));
    TRY(registry.add(
        "moodle_nav", null_answer([](CommandContext& c) { return moodle::moodle_nav(c.args.string("url")); })));
    TRY(registry.add("moodle_back", null_answer([](CommandContext&) { return moodle::moodle_back(); })));
    TRY(registry.add("moodle_reload", null_answer([](CommandContext&) { return moodle::moodle_reload(); })));
    TRY(registry.add(
        "moodle_eval", null_answer([](CommandContext& c) { return moodle::moodle_eval(c.args.string("script")); })));
    TRY(registry.add("moodle_open_external",
        null_answer([](CommandContext& c) { return moodle::moodle_open_external(c.args.string("url")); })));
    // Not wrapped by null_answer, so this command does not call paths and does not store the
    // application in the session.
    TRY(registry.add("moodle_suggest", [](CommandContext& c) -> Result<Reply> {
        return Reply(json::Value(moodle::moodle_suggest(c.args.string("path"))));
    }));
    TRY(registry.add("moodle_login_saved", [](CommandContext& c) -> Result<Reply> {
        return Reply(json::Value(moodle::moodle_login_saved_file(paths(c))));
    }));
    TRY(registry.add("moodle_login_rejected", [](CommandContext& c) -> Result<Reply> {
        // True only when the failure count is above 2: with 3 failures it answers true, with 2
        // false.
        return Reply(json::Value(moodle::moodle_login_failures(paths(c)) > 2));
    }));
    TRY(registry.add(
        "moodle_save_login", null_answer([](CommandContext& c) { return moodle::moodle_save_login(paths(c)); })));
    TRY(registry.add(
        "moodle_decline_login", null_answer([](CommandContext& c) { return moodle::moodle_decline_login(paths(c)); })));
    TRY(registry.add(
        "moodle_clear_login", null_answer([](CommandContext& c) { return moodle::moodle_clear_login(paths(c)); })));
    TRY(registry.add("moodle_update_password", null_answer([](CommandContext& c) {
        return moodle::moodle_update_password(paths(c), c.args.string("password"));
    })));
    TRY(registry.add("moodle_totp_saved",
        [](CommandContext& c) -> Result<Reply> { return Reply(json::Value(moodle::moodle_totp_saved(paths(c)))); }));
    TRY(registry.add(
        "moodle_clear_totp", null_answer([](CommandContext& c) { return moodle::moodle_clear_totp(paths(c)); })));
    TRY(registry.add("moodle_totp_code", moodle_totp_code));
    TRY(registry.add("moodle_totp_fill", null_answer([](CommandContext&) { return moodle::moodle_totp_fill(); })));
    TRY(registry.add("moodle_save_totp",
        null_answer([](CommandContext& c) { return moodle::moodle_save_totp(c.args.string("secret")); })));
    // "on" is a required boolean; it is read with boolean, not optional_boolean.
    TRY(registry.add("moodle_totp_setup",
        null_answer([](CommandContext& c) { return moodle::moodle_totp_setup(c.args.boolean("on")); })));
    TRY(registry.add("moodle_submit_otp",
        null_answer([](CommandContext& c) { return moodle::moodle_submit_otp(c.args.string("code")); })));
    return {};
}

} // namespace tn::commands
