/*
 * Turns notes, or one rectangle of canvas objects, into the JSON job document that the print page
 * reads, then passes it to start_print_job. For a PDF, each note is read with its media table, its
 * media keys are remapped, and it is cut into page boxes. All notes are read before any page is
 * built, because page numbers run across the whole job and need the total. When stamping is asked,
 * each note's PDF objects are filtered through stampable_ids. facts_of then gathers, from the
 * finished file, the stamp ids, the media keys the server may hand out, and the first note's
 * sheet.
 */
#include "src/render_export/print_notes.h"

#include "records/json/writer.h"
#include "records/note/document.h"
#include "records/note/time.h"
#include "src/export/geometry.h"
#include "src/export/paginate.h"
#include "src/media/media_registry.h"
#include "src/media/media_store.h"
#include "src/media/note_media_table.h"
#include "src/naming/note_naming.h"
#include "src/naming/text_case.h"
#include "src/note/note_archive.h"
#include "src/note/note_save.h"
#include "src/render_export/print_server.h"
#include "src/render_export/road_stages.h"

#include <algorithm>
#include <ctime>
#include <set>

namespace fs = std::filesystem;

namespace tn::render_export {

namespace {

// Local calendar date as YYYY-MM-DD: 10 characters plus the terminator fit the 16-byte buffer.
std::string today()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// True for empty text as well as whitespace-only text, so an empty title header adds no title
// block.
bool blank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: r at x 0 with
// w 10 and q at x 10 give false.
bool overlaps(const StampCandidate& r, const StampCandidate& q)
{
    return r.x < q.x + q.w && q.x < r.x + r.w && r.y < q.y + q.h && q.y < r.y + r.h;
}

// Only PDF objects become candidates. One is blocked when it has any mask, or when its medium is
// located as missing.
std::vector<StampCandidate> candidates_of(const note::NoteDocument& document)
{
    std::vector<StampCandidate> candidates;
    for (const auto& object : document.canvas.objects.readable) {
        const auto* pdf = std::get_if<note::PdfObject>(&object);
        if (!pdf)
            continue;
        exporting::Rect bounds = exporting::canvas_object_bounds(object);
        bool blocked
            = !pdf->masks.empty() || media::locate_media(pdf->media).kind == media::MediaLocation::Kind::Missing;
        candidates.push_back({ pdf->id, bounds.x, bounds.y, bounds.w, bounds.h, pdf->z, blocked });
    }
    return candidates;
}

// The media keys are the union over all notes, with duplicates merged by the set. first_sheet
// stays empty for a file without notes, and start_print_job then leaves the viewport and paper at
// their defaults.
PrintJobFacts facts_of(const PrintJobFile& file)
{
    PrintJobFacts facts;
    facts.stamp_ids = file.stamp_ids;
    for (const auto& note : file.notes)
        for (const auto& [key, info] : note.payload.media)
            facts.media_keys.insert(key);
    if (!file.notes.empty())
        facts.first_sheet = std::pair { file.notes.front().sheet.w, file.notes.front().sheet.h };
    return facts;
}

} // namespace

std::string write_print_job_file(const PrintJobFile& file)
{
    // Members in the order the page's reader lists them.
    std::string out = "{\"stampIds\":[";
    // A comma goes before every element but the first, so an empty list is written as [].
    for (size_t i = 0; i < file.stamp_ids.size(); ++i) {
        if (i)
            out += ',';
        json::append_string_literal(out, file.stamp_ids[i]);
    }
    out += "],\"pageNumbers\":";
    out += file.page_numbers ? "true" : "false";
    out += ",\"exportDate\":";
    out += file.export_date ? "true" : "false";
    out += ",\"date\":";
    json::append_string_literal(out, file.date);
    out += ",\"notes\":[";
    for (size_t i = 0; i < file.notes.size(); ++i) {
        if (i)
            out += ',';
        out += app::write_answer(file.notes[i]);
    }
    out += "]}";
    return out;
}

std::vector<std::string> stampable_ids(const std::vector<StampCandidate>& candidates)
{
    std::set<std::string> blocked;
    for (const auto& candidate : candidates)
        if (candidate.blocked)
            blocked.insert(candidate.id);
    // A page copied in after printing would cover whatever lies above it:
    // anything above and overlapping a blocked object is printed as a picture too.
    for (bool grew = true; grew;) {
        grew = false;
        // Passes repeat until one adds nothing, because a newly blocked object can block one above
        // it. With A blocked at z 0, B at z 1 overlapping A, C at z 2 overlapping only B, and the
        // order C, B, A, the first pass blocks B and the second blocks C.
        for (const auto& q : candidates) {
            if (blocked.count(q.id))
                continue;
            for (const auto& r : candidates)
                if (blocked.count(r.id) && r.z < q.z && overlaps(r, q)) {
                    blocked.insert(q.id);
                    grew = true;
                    break;
                }
        }
    }
    // The result keeps the candidates' order. Because blocking is by id, a blocked id excludes
    // every candidate that carries it.
    std::vector<std::string> ids;
    for (const auto& candidate : candidates)
        if (!blocked.count(candidate.id))
            ids.push_back(candidate.id);
    return ids;
}

// A note that cannot be read, or that has no pages, fails the whole job in the first loop, before
// any server or browser is started.
Result<void> print_notes_pdf(uint64_t job, const fs::path& bundle, const fs::path& exe,
    const std::vector<ExportItem>& items, const std::string& dest, const BrowserOptions& options, bool stamp)
{
    // Per-note state carried from the reading loop to the page-building loop.
    struct ReadNote {
        note::NoteDocument document;
        note::MediaTable media;
        bool has_title = false;
        std::vector<app::PdfPageBox> boxes;
        double width = 794;
        double height = 1123;
    };
    // The clock starts here, so the preparation time passed on covers reading, paginating and
    // writing the document.
    StageClock clock;
    std::vector<ReadNote> notes;
    uint64_t total = 0;
    for (const ExportItem& item : items) {
        auto table = media::read_note_full(item.note_path);
        if (!table)
            return Error("read " + item.note_path + ": " + table.error().whole().text());
        auto document = note::read_note_json(item.note_path);
        if (!document)
            return Error("read " + item.note_path + ": " + document.error().whole().text());
        ReadNote read;
        read.document = document.release_value();
        // The document's media references are remapped through the table's rekeyed map, so they
        // match the keys of the media moved in next.
        note::remap_media_keys(read.document, table->rekeyed);
        read.media = std::move(table->media);
        read.has_title = item.title_header && !blank(*item.title_header);
        read.boxes = exporting::compute_note_pages(read.document, read.has_title);
        if (read.boxes.empty())
            return Error(item.note_path + " has no pages");
        // The sheet is portrait unless the kept page_orientation is the string landscape, which
        // swaps width and height.
        const json::Value* orientation = read.document.canvas.kept.find("page_orientation");
        if (orientation && orientation->is_string() && orientation->as_string() == "landscape")
            std::swap(read.width, read.height);
        total += read.boxes.size();
        notes.push_back(std::move(read));
    }

    PrintJobFile file;
    file.page_numbers = options.page_numbers;
    file.export_date = options.export_date;
    file.date = today();
    // Numbers run across notes: notes of 3 and 2 pages get numbers 1 to 3 and 4 to 5, each page
    // with total 5.
    uint64_t number = 1;
    for (size_t n = 0; n < notes.size(); ++n) {
        ReadNote& read = notes[n];
        const ExportItem& item = items[n];
        app::PrintJob job_note;
        fs::path path(item.note_path);
        // The display name is the file stem, or the item's title when the path has no filename. An
        // untitled name sets empty_named and leaves display_title empty.
        std::string name = path.has_filename() ? naming::lossy_text(path.stem()) : item.title;
        bool untitled = naming::is_untitled_name(name);
        job_note.payload.path = item.note_path;
        job_note.payload.title = item.title;
        job_note.payload.empty_named = untitled;
        job_note.payload.display_title = untitled ? std::string() : name;
        job_note.payload.created = note::format_timestamp_millis(read.document.meta.created);
        job_note.payload.modified = note::format_timestamp_millis(read.document.meta.modified);
        job_note.payload.media = std::move(read.media);
        job_note.sheet = { read.width, read.height, 40 };
        for (size_t b = 0; b < read.boxes.size(); ++b) {
            const app::PdfPageBox& box = read.boxes[b];
            app::PrintPage page { box.x, box.y, box.w, box.h, box.scale, box.ox, box.oy, box.clip, box.ids,
                box.pdf_slots, std::nullopt, 0, number++, total };
            // Only the first page of a note with a non-blank title header gets the title and a
            // title block of 40.
            if (b == 0 && read.has_title) {
                page.title = *item.title_header;
                page.title_block = 40;
            }
            job_note.pages.push_back(std::move(page));
        }
        // The stamp ids of all notes are collected into the file's single list.
        if (stamp) {
            for (auto& id : stampable_ids(candidates_of(read.document)))
                file.stamp_ids.push_back(std::move(id));
        }
        // The document is moved only after candidates_of has read it.
        job_note.payload.doc = std::move(read.document);
        file.notes.push_back(std::move(job_note));
    }
    std::string document = write_print_job_file(file);
    PrintJobFacts facts = facts_of(file);
    return start_print_job(job, bundle, exe, std::move(document), facts, PdfOutput { dest }, stamp, clock.lap());
}

// A fresh note document provides the timestamps and holds only the given objects. Only image and
// PDF objects add media, and only when serve_media resolves their key. The single page covers the
// rectangle at scale 1 with clipping, numbered 1 of 1.
Result<void> print_area_png(uint64_t job, const fs::path& bundle, const fs::path& exe,
    const std::vector<note::CanvasObject>& objects, double x, double y, double w, double h, double dpi,
    const fs::path& png)
{
    note::NoteContent fresh = note::new_note_document();
    app::PrintJob area;
    area.payload.title = "area";
    area.payload.display_title = "area";
    area.payload.created = note::format_timestamp_millis(fresh.document.meta.created);
    area.payload.modified = area.payload.created;
    for (const auto& object : objects) {
        std::string key;
        if (const auto* image = std::get_if<note::ImageObject>(&object))
            key = image->media;
        else if (const auto* pdf = std::get_if<note::PdfObject>(&object))
            key = pdf->media;
        else
            continue;
        if (auto info = media::serve_media(key))
            area.payload.media[key] = *info;
    }
    fresh.document.canvas.objects.readable = objects;
    area.payload.doc = std::move(fresh.document);
    // The sheet is exactly the rectangle with no margin, so facts_of gives a viewport of w by h.
    area.sheet = { w, h, 0 };
    area.pages.push_back(
        app::PrintPage { x, y, w, h, 1, 0, 0, true, std::nullopt, std::nullopt, std::nullopt, 0, 1, 1 });
    PrintJobFile file;
    file.notes.push_back(std::move(area));
    // For example, 300 dpi gives 3.125, 600 dpi gives 6.25 clamped to 4.2, and 48 dpi gives 0.5
    // raised to 0.75.
    double scale = std::clamp(dpi / 96, 0.75, 4.2);
    // Stamping is always off for a picture.
    return start_print_job(
        job, bundle, exe, write_print_job_file(file), facts_of(file), PngOutput { png, scale }, false);
}

} // namespace tn::render_export
