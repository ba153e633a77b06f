/*
 * Turns notes into an exported file, either PDF through an in-memory document or Markdown through
 * export_markdown's text. export_note_file and export_merged choose by the format string. A PDF
 * goes export_pdf, then build_export_document, then save_pdf_document and save_pdf_bytes; Markdown
 * goes to write_markdown. build_export_document works in three passes: it plans every note's
 * title, sheet size, pages and visible objects, then lists every picture those pages will ask for
 * so the cache can render them ahead, then draws the pages in order. Both writers create the
 * destination's folder first and write atomically, so an export that fails never leaves a
 * half-written destination.
 */
#include "src/export/export_pdf.h"

#include "src/atomic/atomic_write.h"
#include "src/export/export_markdown.h"
#include "src/export/geometry.h"
#include "src/export/measures.h"
#include "src/export/paginate.h"
#include "src/export/text_runs.h"

#include <ctime>
#include <system_error>

namespace tn::exporting {

namespace {

// The local date as "YYYY. MM. DD.", which is 13 characters, well inside the buffer. localtime_r
// fills a local tm rather than the shared static one that std::localtime returns.
std::string today_text()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y. %m. %d.", &local);
    return buffer;
}

// A bare file name has an empty parent, so there is nothing to create and this returns success. A
// folder that already exists is not an error for create_directories.
Result<void> create_parent(const std::filesystem::path& dest)
{
    std::filesystem::path parent = dest.parent_path();
    if (parent.empty())
        return {};
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error)
        return Error(atomic::FileError::os(error.value()).chain_text());
    return {};
}

// The text is complete before the destination is touched, so a failed
// export leaves an earlier file as it was.
Result<void> write_markdown(const std::string& text, const std::filesystem::path& dest)
{
    TRY(create_parent(dest));
    // Backup::No means no copy of the old file is kept; the atomic write alone protects it.
    auto written = atomic::write_file_atomic(dest, text, atomic::Backup::No);
    if (written.is_error())
        return Error(written.error().chain_text());
    return {};
}

// Without a hook, the bytes go straight to dest through an atomic write. With a hook, they go
// first to a temporary path beside dest, then the hook runs, and only if it succeeds does the
// temporary file replace dest. Every file error is wrapped under "create <dest>".
Result<void> save_pdf_bytes(
    const std::string& bytes, const std::filesystem::path& dest, const BeforeReplace& before_replace)
{
    TRY(create_parent(dest));
    auto failed = [&](const atomic::FileError& cause) {
        return Error(atomic::FileError("create " + dest.string(), cause).chain_text());
    };
    if (!before_replace) {
        auto written = atomic::write_file_atomic(dest, bytes, atomic::Backup::No);
        if (written.is_error())
            return failed(written.error());
        return {};
    }
    std::filesystem::path temp = atomic::temp_path_for(dest);
    auto written = atomic::write_file_atomic(temp, bytes, atomic::Backup::No);
    if (written.is_error())
        return failed(written.error());
    Result<void> allowed = before_replace();
    if (allowed.is_error()) {
        // A failed removal is ignored so that the caller sees the hook's own error.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return allowed;
    }
    auto replaced = atomic::replace_with_retries(temp, dest);
    if (replaced.is_error())
        return failed(replaced.error());
    return {};
}

} // namespace

std::string title_block_text(const NoteExportEntry& entry)
{
    // An empty header still wins over the title. An empty result means no title block, because the
    // pagination and drawing below test title.empty().
    return entry.title_header.value_or(entry.title);
}

bool is_markdown_format(const std::string& format)
{
    // All four names produce the same Markdown text.
    return format == "md" || format == "ai" || format == "md-ai" || format == "ai.md";
}

Result<void> save_pdf_document(
    const pdf::PdfDocument& document, const std::filesystem::path& dest, const BeforeReplace& before_replace)
{
    return save_pdf_bytes(document.serialise(), dest, before_replace);
}

Result<void> save_pdf_document(
    pdf::PdfDocument&& document, const std::filesystem::path& dest, const BeforeReplace& before_replace)
{
    // Chosen by moving the document in; export_pdf takes this path because the document is dropped
    // after saving.
    return save_pdf_bytes(document.serialise_releasing_pictures(), dest, before_replace);
}

Result<pdf::PdfDocument> build_export_document(
    const std::vector<NoteExportEntry>& notes, bool page_numbers, bool export_date, const CancelCheck& cancelled)
{
    // One note's layout, fixed before any drawing. `entry` points into `notes`, so it is only
    // valid during this call.
    struct Planned {
        const NoteExportEntry* entry;
        std::string title;
        double width, height;
        std::vector<ExportPage> pages;
        std::vector<const note::CanvasObject*> visible;
    };
    std::vector<Planned> plan;
    size_t total = 0;
    for (const NoteExportEntry& entry : notes) {
        std::string title = title_block_text(entry);
        auto [W, H] = sheet_size(entry.contents->document);
        // paginate_note is told whether a title block takes room. `total` counts pages over all
        // notes for the "n / total" footer.
        plan.push_back({ &entry, title, W, H, paginate_note(entry.contents->document, W, H, !title.empty()),
            drawing_order(entry.contents->document.canvas.objects.readable) });
        total += plan.back().pages.size();
    }
    auto frame_of = [](const Planned& note, size_t j) {
        const ExportPage& p = note.pages[j];
        // Only the first page of a titled note moves its content down by 40 to leave room for the
        // title block.
        double t = j == 0 && !note.title.empty() ? 40 : 0;
        return PageFrame { p.x, p.top, p.scale, note.height, p.ox, p.oy + t };
    };
    auto region_of = [](const ExportPage& p) {
        // The filter pointer belongs to the page in `plan`, which outlives every use within this
        // call.
        return PageRegion { p.top, p.bottom, p.left, p.right, p.filter.get() };
    };
    auto width_rule = [](const ExportPage& p) {
        double scale = p.scale;
        // The scale is captured by value, so the rule stays valid after region and width lambdas
        // return.
        return RasterWidthRule([scale](double w) { return pdf_raster_width(w, scale); });
    };

    // Every page picture the drawing below will ask for, in its order, so
    // that they render in parallel while the pages are drawn one by one.
    PdfRasterCache cache;
    std::vector<PdfRasterCache::Request> pictures;
    for (const Planned& note : plan) {
        for (const ExportPage& p : note.pages) {
            // Cancellation is also checked while pictures are listed, before any rendering starts.
            if (cancelled && cancelled())
                return Error(kExportCancelled);
            list_pdf_pictures(note.visible, note.entry->contents->media, region_of(p), width_rule(p), pictures);
        }
    }
    cache.render_ahead(std::move(pictures), cancelled);

    // The PDF's title comes from the first note's title, not its header; an empty list gives an
    // empty title.
    pdf::PdfDocument document(notes.empty() ? std::string() : notes.front().title);
    std::string multiply = document.multiply_state();
    size_t counter = 0;
    for (const Planned& note : plan) {
        // Wider than tall gives landscape A4 (297 × 210 mm); otherwise, including a square sheet,
        // portrait (210 × 297 mm).
        float width_mm = note.width > note.height ? 297 : 210;
        float height_mm = note.width > note.height ? 210 : 297;
        for (size_t j = 0; j < note.pages.size(); ++j) {
            if (cancelled && cancelled())
                return Error(kExportCancelled);
            const ExportPage& p = note.pages[j];
            double t = j == 0 && !note.title.empty() ? 40 : 0;
            pdf::PageOps page { {}, multiply, width_mm, height_mm };
            PageFrame frame = frame_of(note, j);
            // The clip is wrapped in save and restore so that it ends before the title, page
            // number and date are drawn outside the page region.
            if (p.clip) {
                page.ops.push_back(pdf::SaveState {});
                page.ops.push_back(pdf::ClipPath { { to_sheet(frame, p.left, p.top), to_sheet(frame, p.right, p.top),
                    to_sheet(frame, p.right, p.bottom), to_sheet(frame, p.left, p.bottom) } });
            }
            draw_export_page(
                document, page, note.visible, note.entry->contents->media, frame, region_of(p), cache, width_rule(p));
            if (p.clip)
                page.ops.push_back(pdf::RestoreState {});
            // Footer text is grey. The title switches to near-black and then back to grey, so the
            // number and date that follow stay grey.
            page.ops.push_back(pdf::FillColour { { 0.35f, 0.35f, 0.35f } });
            if (t == 40) {
                page.ops.push_back(pdf::FillColour { { 0.1f, 0.1f, 0.1f } });
                pdf::PointPt at = sheet_point(40, 55.6, note.height);
                append_text(page, at, 15, note.title, { FontClass::Sans, true, false });
                page.ops.push_back(pdf::FillColour { { 0.35f, 0.35f, 0.35f } });
            }
            if (page_numbers) {
                // Half the sheet width times 0.26458333, less 5, places the number; a width of 800
                // gives about 100.8 mm. `counter` runs across notes, so two notes of 2 and 3 pages
                // number "1 / 5" through "5 / 5".
                float x_mm = static_cast<float>(note.width * 0.26458333 * 0.5 - 5);
                write_text_mm(page, std::to_string(counter + 1) + " / " + std::to_string(total), 9, x_mm, 8, 4);
            }
            if (export_date) {
                pdf::PointPt at = sheet_point(40, 0, note.height);
                page.ops.push_back(pdf::Text { at.x, 8 * pt_per_mm, 4, 9, winansi_bytes(today_text()) });
            }
            document.add_page(page);
            ++counter;
        }
    }
    return document;
}

pdf::PdfDocument build_export_document(const std::vector<NoteExportEntry>& notes, bool page_numbers, bool export_date)
{
    // With no cancel check the build has no error path, so release_value cannot meet an error.
    return build_export_document(notes, page_numbers, export_date, {}).release_value();
}

Result<void> export_pdf(const std::vector<NoteExportEntry>& notes, const std::filesystem::path& dest, bool page_numbers,
    bool export_date, const BeforeReplace& before_replace, const CancelCheck& cancelled)
{
    // Checked here because build_export_document accepts an empty list and would return a document
    // with no pages.
    if (notes.empty())
        return Error("no notes to export");
    pdf::PdfDocument document = TRY(build_export_document(notes, page_numbers, export_date, cancelled));
    return save_pdf_document(std::move(document), dest, before_replace);
}

Result<void> export_note_file(const NoteContents& contents, const std::string& title, const std::filesystem::path& dest,
    const ExportOptions& options, const BeforeReplace& before_replace, const CancelCheck& cancelled)
{
    if (options.format == "pdf") {
        return export_pdf({ NoteExportEntry { &contents, title, options.title_header } }, dest, options.page_numbers,
            options.export_date, before_replace, cancelled);
    }
    if (is_markdown_format(options.format))
        return write_markdown(TRY(export_markdown(contents, title, options)), dest);
    return Error("unknown format " + options.format);
}

Result<void> export_merged(const std::vector<NoteExportEntry>& notes, const std::filesystem::path& dest,
    const ExportOptions& options, const BeforeReplace& before_replace, const CancelCheck& cancelled)
{
    // One note is routed through the single-note export with its own header, so a one-note merge
    // gives the same file as a single export. This test runs before the empty check and the format
    // dispatch.
    if (notes.size() == 1) {
        ExportOptions copy = options;
        copy.title_header = notes.front().title_header;
        return export_note_file(*notes.front().contents, notes.front().title, dest, copy, before_replace, cancelled);
    }
    if (notes.empty())
        return Error("no notes to export");
    if (options.format == "pdf") {
        std::vector<NoteExportEntry> entries;
        for (const NoteExportEntry& entry : notes)
            entries.push_back({ entry.contents, entry.title, entry.title_header.value_or(entry.title) });
        return export_pdf(entries, dest, options.page_numbers, options.export_date, before_replace, cancelled);
    }
    if (is_markdown_format(options.format)) {
        std::string text;
        // Notes are separated by a "---" rule between blank lines, and each note uses its own
        // header. A failure in any note returns before the destination is written.
        for (const NoteExportEntry& entry : notes) {
            ExportOptions copy = options;
            copy.title_header = entry.title_header;
            if (&entry != &notes.front())
                text += "\n\n---\n\n";
            text += TRY(export_markdown(*entry.contents, entry.title, copy));
        }
        return write_markdown(text, dest);
    }
    return Error("unknown format " + options.format);
}

} // namespace tn::exporting
