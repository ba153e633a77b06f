// The export commands: one note or several into a file (on the blocking
// pool), the preview's page boxes, the study summary PDF, starting the print
// browser ahead, cancelling and opening an exported file.

#include "src/commands/blocking_pool.h"
#include "src/commands/export/export_bodies.h"
#include "src/commands/notes/json_answer.h"
#include "src/commands/registry.h"
#include "src/export/summary_pdf.h"

namespace tn::commands {

namespace {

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

Result<Reply> render_note_area(CommandContext& context)
{
    app::RenderAreaArgs args = TRY(app::read_render_area_args_value(context.args.value("args")));
    auto rendered = TRY(on_blocking_pool([args = std::move(args)] { return render_note_area_task(args); }));
    return answer_json_text(app::write_answer(rendered));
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

// Asked when the export dialog opens, so that a PDF export finds its browser running.
Result<json::Value> prepare_pdf_export(CommandContext&)
{
    render_export::prepare_pdf_export();
    return json::Value();
}

Result<json::Value> open_exported_command(CommandContext& context)
{
    TRY(open_exported(context.args.string("path")));
    return json::Value();
}

} // namespace

Result<void> register_export_commands(Registry& registry)
{
    TRY(registry.add("export_note", export_note));
    TRY(registry.add("export_notes_merged", export_notes_merged));
    TRY(registry.add("render_note_area", render_note_area));
    TRY(registry.add("compute_pdf_pages", compute_pdf_pages_command));
    TRY(registry.add("write_summary_pdf", write_summary_pdf));
    TRY(registry.add("cancel_export", cancel_export));
    TRY(registry.add("prepare_pdf_export", prepare_pdf_export));
    TRY(registry.add("open_exported", open_exported_command));
    return {};
}

} // namespace tn::commands
