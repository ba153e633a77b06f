/*
 * Carries out note exports and the helpers around them. For PDF the browser road through
 * render_via_browser is tried first: it either finishes, reports the export cancelled, or hands
 * over to the built-in writers. Those read the notes and write the file with a cancel check
 * between pages and a gate before the destination is replaced. Cancellation is read from
 * render_export::current_job_cancelled throughout. The file also renders note areas, computes
 * preview page boxes, derives titles from file names and opens an exported .md or .pdf file.
 */
#include "src/commands/export/export_bodies.h"

#include "records/text/ascii.h"
#include "src/export/paginate.h"
#include "src/note/note_archive.h"
#include "src/platform/process.h"
#include "src/render_export/area_shots.h"

#include <iostream>
#include <system_error>

namespace tn::commands {

namespace {

constexpr const char* cancelled_text = exporting::kExportCancelled;

Result<exporting::NoteContents> read_note(const std::string& path)
{
    // On a failed read, the error's whole() value becomes this function's error.
    auto bundle = note::read_note_bounded(path);
    if (bundle.is_error())
        return bundle.error().whole();
    note::NoteBundle read = bundle.release_value();
    return exporting::NoteContents { std::move(read.document), std::move(read.media) };
}

// The built-in PDF writer keeps its new file beside the destination until
// this says the export was not cancelled meanwhile: a cancel then removes
// only the new file, never the user's earlier one.
exporting::BeforeReplace cancel_gate(const std::string& format, const ExportHooks& hooks)
{
    // Only PDF gets a gate; every other format gets an empty function.
    if (format != "pdf")
        return {};
    return [hooks]() -> Result<void> {
        if (hooks.before_replace)
            hooks.before_replace();
        // Checked after the hook, so a cancel that lands while the new file waits is still caught.
        if (render_export::current_job_cancelled())
            return Error(cancelled_text);
        return {};
    };
}

// Lets the built-in PDF writer stop between pages once the export is cancelled.
exporting::CancelCheck cancel_check(const std::string& format)
{
    if (format != "pdf")
        return {};
    return [] { return render_export::current_job_cancelled(); };
}

} // namespace

Result<app::AreaRenderResult> render_note_area_task(const app::RenderAreaArgs& args)
{
    try {
        // The catch-all keeps any exception inside the job, while errors returned as results pass
        // through unchanged.
        return render_export::render_note_area_blocking(args);
    } catch (...) {
        return Error("Couldn't render this area.");
    }
}

std::string note_title(const std::string& path)
{
    std::filesystem::path p(path);
    // A path ending in a separator has no file name and gives an empty title; otherwise stem drops
    // only the last extension, so "a/b.note.json" gives "b.note".
    if (!p.has_filename())
        return "";
    return p.stem().string();
}

std::vector<render_export::ExportItem> collect_export_items(const std::vector<std::string>& paths,
    const std::optional<std::map<std::string, std::string>>& headers, bool several)
{
    std::vector<render_export::ExportItem> items;
    for (const std::string& path : paths) {
        std::string title = note_title(path);
        std::optional<std::string> header;
        // A header given for this path wins, even when it is empty text; otherwise, when several
        // notes are exported, each falls back to its title, and a single note gets no header.
        if (headers && !headers->empty() && headers->count(path))
            header = headers->at(path);
        else if (several)
            header = title;
        items.push_back({ path, title, header });
    }
    return items;
}

BrowserOutcome try_browser_export(const std::vector<render_export::ExportItem>& items, const std::string& dest,
    const exporting::ExportOptions& options)
{
    Result<void> printed
        = render_export::render_via_browser(items, dest, { options.page_numbers, options.export_date });
    if (printed.is_ok())
        return BrowserOutcome::Done;
    const std::string& message = printed.error().text();
    // Only the exact text "export cancelled" counts as a cancel; any other failure is logged and
    // the built-in writer takes over.
    if (message == "export cancelled")
        return BrowserOutcome::Cancelled;
    std::cerr << "tessarine-render: " << message << "; using the built-in exporter" << std::endl;
    return BrowserOutcome::FallBack;
}

Result<void> export_note_blocking(const app::ExportArgs& args, const ExportHooks& hooks)
{
    std::string title = note_title(args.note_path);
    exporting::ExportOptions options { args.format, args.title_header, args.page_numbers, args.export_date,
        args.geometry_block };
    if (args.format == "pdf") {
        // One item: the note with its title and the title header argument.
        switch (try_browser_export({ { args.note_path, title, args.title_header } }, args.dest, options)) {
        case BrowserOutcome::Done:
            return {};
        case BrowserOutcome::Cancelled:
            return Error(cancelled_text);
        case BrowserOutcome::FallBack:
            // Checked again so that a cancel raised while the browser road ran does not start the
            // built-in writer.
            if (render_export::current_job_cancelled())
                return Error(cancelled_text);
            break;
        }
    }
    exporting::NoteContents contents = TRY(read_note(args.note_path));
    return exporting::export_note_file(
        contents, title, args.dest, options, cancel_gate(args.format, hooks), cancel_check(args.format));
}

Result<void> export_notes_merged_blocking(const app::ExportMergedArgs& args, const ExportHooks& hooks)
{
    exporting::ExportOptions options { args.format, std::nullopt, args.page_numbers, args.export_date,
        args.geometry_block };
    if (args.format == "pdf") {
        // Titles become fallback headers only when more than one note is merged.
        auto items = collect_export_items(args.note_paths, args.title_headers, args.note_paths.size() > 1);
        switch (try_browser_export(items, args.dest, options)) {
        case BrowserOutcome::Done:
            return {};
        case BrowserOutcome::Cancelled:
            return Error(cancelled_text);
        case BrowserOutcome::FallBack:
            if (render_export::current_job_cancelled())
                return Error(cancelled_text);
            break;
        }
    }
    // Every note is read before anything is written.
    std::vector<exporting::NoteContents> contents;
    contents.reserve(args.note_paths.size());
    for (const std::string& path : args.note_paths)
        contents.push_back(TRY(read_note(path)));
    std::vector<exporting::NoteExportEntry> entries;
    for (size_t i = 0; i < args.note_paths.size(); ++i) {
        const std::string& path = args.note_paths[i];
        std::optional<std::string> header;
        // Unlike the browser road, the built-in merge has no title fallback: a note without a
        // given header gets none.
        if (args.title_headers && !args.title_headers->empty() && args.title_headers->count(path))
            header = args.title_headers->at(path);
        // contents is not changed after this loop, so the pointers stored here stay valid through
        // export_merged.
        entries.push_back({ &contents[i], note_title(path), header });
    }
    return exporting::export_merged(
        entries, args.dest, options, cancel_gate(args.format, hooks), cancel_check(args.format));
}

Result<std::vector<app::PdfPageBox>> compute_pdf_pages(const std::string& note_path)
{
    exporting::NoteContents contents = TRY(read_note(note_path));
    return exporting::compute_note_pages(contents.document, true);
}

Result<void> open_exported(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    size_t dot = name.rfind('.');
    // Refuses a name without an extension and a name whose only dot comes first, such as ".pdf".
    // The extension compares case-insensitively, so "Report.PDF" passes.
    if (dot == std::string::npos || dot == 0)
        return Error("Not an exported file.");
    std::string extension = text::ascii_lower(name.substr(dot + 1));
    if (extension != "md" && extension != "pdf")
        return Error("Not an exported file.");
    std::error_code error;
    // The path must name an existing regular file; an error while checking refuses it as well.
    if (!std::filesystem::is_regular_file(path, error) || error)
        return Error("Not an exported file.");
    // The path is passed as the single argument.
    return platform::processes()->start("xdg-open", { path });
}

} // namespace tn::commands
