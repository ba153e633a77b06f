#pragma once

// The two kinds of print job: notes cut into pages for one PDF, and one
// rectangle of canvas objects for one picture. Each builds the job document
// the print page reads and runs it through start_print_job.

#include "records/app/answers.h"
#include "records/note/canvas_object.h"
#include "records/result.h"
#include "src/render_export/export_jobs.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tn::render_export {

// The job document as the print page fetches it from /job.json.
struct PrintJobFile {
    std::vector<std::string> stamp_ids;
    bool page_numbers = false;
    bool export_date = false;
    std::string date;
    std::vector<app::PrintJob> notes;
};
std::string write_print_job_file(const PrintJobFile& file);

// The PDF objects of one note whose lecture pages may be copied into the
// printed PDF: not masked, with bytes somewhere, and not lying above (and
// overlapping) one that may not.
struct StampCandidate {
    std::string id;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    int32_t z = 0;
    bool blocked = false;
};
std::vector<std::string> stampable_ids(const std::vector<StampCandidate>& candidates);

// Reads and paginates the notes, then prints them into one PDF at `dest`.
Result<void> print_notes_pdf(uint64_t job, const std::filesystem::path& bundle, const std::filesystem::path& exe,
    const std::vector<ExportItem>& items, const std::string& dest, const BrowserOptions& options, bool stamp);

// The one-page job of a canvas rectangle, drawn at dpi / 96 device pixels per CSS pixel.
Result<void> print_area_png(uint64_t job, const std::filesystem::path& bundle, const std::filesystem::path& exe,
    const std::vector<note::CanvasObject>& objects, double x, double y, double w, double h, double dpi,
    const std::filesystem::path& png);

} // namespace tn::render_export
