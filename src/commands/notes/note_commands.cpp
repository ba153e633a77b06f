// The note commands: loading, saving and opening a notebook on the blocking
// pool, and the recovery files of unsaved notes.

#include "records/app/answers.h"
#include "records/note/payload.h"
#include "src/commands/blocking_pool.h"
#include "src/commands/notes/json_answer.h"
#include "src/commands/notes/notebook_commands.h"
#include "src/commands/registry.h"
#include "src/note/note_save.h"
#include "src/note/recovery.h"
#include "src/notebook/notebook_folder.h"

#include <filesystem>
#include <system_error>

namespace tn::commands {

namespace {

Result<Reply> load_note(CommandContext& context)
{
    std::string path = context.args.string("path");
    // The path is copied into the task so the pool work holds its own string.
    auto payload = on_blocking_pool([path] { return note::load_note(path); });
    if (payload.is_error())
        return payload.release_error();
    // The payload goes out as text from the note payload writer, not as a json::Value.
    return answer_json_text(note::write_note_payload(payload.value()));
}

Result<Reply> save_note_info(CommandContext& context)
{
    note::NotePayload payload = TRY(note::read_note_payload_value(context.args.value("payload")));
    // The error_code form of status does not throw; it only sets missing when the path cannot be
    // examined.
    std::error_code missing;
    (void)std::filesystem::status(std::filesystem::path(payload.path), missing);
    // An empty path or one that cannot be examined is refused before any save work, with the
    // renamed-or-deleted message.
    if (payload.path.empty() || missing)
        return Error("This note was renamed or deleted.");
    auto saved = on_blocking_pool(
        [payload = std::move(payload)]() mutable { return note::save_note_info(std::move(payload)); });
    if (saved.is_error())
        return saved.release_error();
    return answer_json_text(note::saved_note_json(saved.value()));
}

Result<Reply> open_notebook(CommandContext& context)
{
    std::string path = context.args.string("path");
    auto view = on_blocking_pool([path] { return notebook::read_notebook(path); });
    if (view.is_error())
        return view.release_error();
    return answer_json_text(app::write_answer(view.value()));
}

Result<json::Value> write_recovery(CommandContext& context)
{
    note::NotePayload payload = TRY(note::read_note_payload_value(context.args.value("payload")));
    // A recovery file is written right here, not on the blocking pool, keyed by "notePath".
    TRY(note::write_recovery(context.services.app_state, context.args.string("notePath"), payload));
    return json::Value();
}

Result<json::Value> clear_recovery(CommandContext& context)
{
    // clear_recovery gives no Result, so this command always answers null.
    note::clear_recovery(context.services.app_state, context.args.string("notePath"));
    return json::Value();
}

Result<Reply> list_recovery(CommandContext& context)
{
    return answer_json_text(app::write_answer(note::list_recovery(context.services.app_state)));
}

Result<Reply> recover_note(CommandContext& context)
{
    app::NewNoteResult result = TRY(note::recover_note(context.services.app_state, context.args.string("key")));
    return answer_json_text(app::write_answer(result));
}

Result<json::Value> discard_recovery(CommandContext& context)
{
    TRY(note::discard_recovery(context.services.app_state, context.args.string("key")));
    return json::Value();
}

} // namespace

Result<void> register_note_commands(Registry& registry)
{
    TRY(registry.add("load_note", load_note));
    TRY(registry.add("save_note_info", save_note_info));
    TRY(registry.add("open_notebook", open_notebook));
    TRY(registry.add("write_recovery", write_recovery));
    TRY(registry.add("clear_recovery", clear_recovery));
    TRY(registry.add("list_recovery", list_recovery));
    TRY(registry.add("recover_note", recover_note));
    TRY(registry.add("discard_recovery", discard_recovery));
    // The notebook commands are added last; if that fails the error is returned, but the note
    // commands before it stay registered.
    TRY(add_notebook_commands(registry));
    return {};
}

} // namespace tn::commands
