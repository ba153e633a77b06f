// Home as a whole (get, save, tiles), item by item (add, remove), and
// notebook detection with the answer of its dialog, and the recent notes
// of the tiles.

#include "records/app/answers.h"
#include "records/app/home.h"
#include "src/commands/notes/json_answer.h"
#include "src/commands/state/state_commands.h"
#include "src/home/detection.h"
#include "src/home/home_edit.h"
#include "src/notebook/notebook_ops.h"
#include "src/state/home_file.h"

#include <map>

namespace tn::commands {

namespace {

// Makes sure the application folders exist, then answers the loaded Home as compact JSON text from
// its record writer rather than as a parsed value.
Result<Reply> get_home(CommandContext& context)
{
    TRY(state::ensure_app_dirs(context.services.app_state));
    return answer_json_text(app::write_home_state_compact(TRY(state::load_home(context.services.app_state))));
}

// There is no merge with the stored Home: a value that reads replaces the file whole, and one that
// does not read fails before anything is written.
Result<json::Value> save_home(CommandContext& context)
{
    // Stored exactly as sent: the screen owns the arrangement.
    app::HomeState home = TRY(app::read_home_state_value(context.args.value("home")));
    TRY(state::write_home_state(context.services.app_state.home, home));
    return json::Value();
}

// The tiles are built from the loaded Home, using lookups on disk for the state of each item.
Result<Reply> get_home_tiles(CommandContext& context)
{
    TRY(state::ensure_app_dirs(context.services.app_state));
    app::HomeState home = TRY(state::load_home(context.services.app_state));
    return answer_json_text(app::write_home_tiles_compact(app::build_home_tiles(home, app::disk_home_lookup())));
}

// The edit answers the whole Home after the change, so the screen can redraw from this answer
// without another get_home.
Result<Reply> add_to_home(CommandContext& context)
{
    app::HomeState home = TRY(home::add_to_home(
        context.services.app_state, context.args.strings("paths"), context.args.boolean("makeNotebook")));
    return answer_json_text(app::write_home_state_compact(home));
}

// Answers the whole Home after the removal, the same way as add_to_home.
Result<Reply> remove_from_home(CommandContext& context)
{
    app::HomeState home = TRY(home::remove_from_home(context.services.app_state, context.args.string("path")));
    return answer_json_text(app::write_home_state_compact(home));
}

// The "add" items are read before the state is touched, so a malformed list fails with nothing
// changed.
Result<Reply> apply_detect(CommandContext& context)
{
    auto add = TRY(app::read_detected_items_value(context.args.value("add")));
    app::HomeState home = TRY(home::apply_detect(context.services.app_state, add, context.args.strings("ignore")));
    return answer_json_text(app::write_home_state_compact(home));
}

// Without a running application there is nowhere to send events, so the sink is empty. Otherwise
// each progress report goes to every window as a "detect-progress" event. The lambda holds the raw
// handle pointer, so the application must outlive the scan.
home::ProgressSink progress_sink(CommandContext& context)
{
    platform::AppHandle* app = context.services.app;
    if (!app)
        return {};
    return [app](const app::DetectProgress& progress) {
        app->emit_json("detect-progress", app::write_answer(progress), platform::EventTarget::Everywhere);
    };
}

// Both run on a worker of the pool (asynchronous commands).
Result<Reply> detect_notes(CommandContext& context)
{
    // The quick detection; the full scan below shares the same progress sink and the same form of
    // answer.
    auto items = TRY(home::detect_notes_task(context.services.app_state, progress_sink(context)));
    return answer_json_text(app::write_answer(items));
}

Result<Reply> detect_notes_full_scan(CommandContext& context)
{
    auto items = TRY(home::detect_notes_full_scan_task(context.services.app_state, progress_sink(context)));
    return answer_json_text(app::write_answer(items));
}

} // namespace

// TRY stops at the first name the catalogue refuses, and the commands after it stay unregistered.
Result<void> add_home_commands(Registry& registry)
{
    TRY(registry.add("get_home", get_home));
    TRY(registry.add("save_home", save_home));
    TRY(registry.add("get_home_tiles", get_home_tiles));
    TRY(registry.add("add_to_home", add_to_home));
    TRY(registry.add("remove_from_home", remove_from_home));
    TRY(registry.add("apply_detect", apply_detect));
    TRY(registry.add("detect_notes", detect_notes));
    TRY(registry.add("detect_notes_full_scan", detect_notes_full_scan));
    return {};
}

} // namespace tn::commands
