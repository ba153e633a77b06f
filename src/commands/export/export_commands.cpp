// The export commands: one note or several into a file (on the blocking
// pool), the preview's page boxes, the study summary PDF, cancelling and
// opening an exported file.

#include "src/commands/export/export_bodies.h"
#include "src/commands/notes/json_answer.h"
#include "src/commands/registry.h"
#include "src/export/summary_pdf.h"
#include "src/runtime/runtime.h"

namespace tn::commands {

namespace {

template<typename Job>
auto on_blocking_pool(Job job)
{
    return runtime::Runtime::process().blocking(std::move(job)).get();
}

Result<json::Value> export_note(CommandContext& context)
{
    app::ExportArgs args = TRY(app::read_export_args_value(context.args.value("args")));
    TRY(on_blocking_pool([args = std::move(args)] { return export_note_blocking(args); }));
    return json::Value();
}

Result<json::Value> export_notes_merged(CommandContext& context)
{
    app::ExportMergedArgs args = TRY(app::read_export_merged_args_value(context.args.value("args")));
    TRY(on_blocking_pool([args = std::move(args)] { return export_notes_merged_blocking(args); }));
    return json::Value();
}

Result<Reply> compute_pdf_pages_command(CommandContext& context)
{
    auto boxes = TRY(compute_pdf_pages(context.args.string("notePath")));
    return answer_json_text(app::write_answer(boxes));
}

Result<json::Value> write_summary_pdf(CommandContext& context)
{
    TRY(exporting::build_summary_pdf(
        context.args.string("title"), context.args.string("body"), context.args.string("dest")));
    return json::Value();
}

Result<json::Value> cancel_export(CommandContext&)
{
    render_export::cancel_export();
    return json::Value();
}

Result<json::Value> open_exported_command(CommandContext& context)
{
    TRY(open_exported(context.args.string("path")));
    return json::Value();
}

} // namespace

void register_export_commands(Registry& registry)
{
    (void)registry.add("export_note", export_note);
    (void)registry.add("export_notes_merged", export_notes_merged);
    (void)registry.add("compute_pdf_pages", compute_pdf_pages_command);
    (void)registry.add("write_summary_pdf", write_summary_pdf);
    (void)registry.add("cancel_export", cancel_export);
    (void)registry.add("open_exported", open_exported_command);
}

} // namespace tn::commands
