#pragma once

// The browser export jobs' shared state: the job counter, the cancelled job,
// the recorded print browser, and the lock that runs browser jobs one at a
// time. cancel_export reads and writes only the atomic values, never the lock.

#include "records/note/canvas_object.h"
#include "records/result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tn::render_export {

struct ExportJobState {
    std::atomic<uint64_t> job_counter { 0 };
    std::atomic<uint64_t> cancelled_job { 0 };
    std::atomic<uint32_t> browser_pid { 0 }; // the browser serving the running job, 0 for none
};

ExportJobState& export_jobs();
std::mutex& browser_job_lock();

// The newest job counts as cancelled: the counter is not 0 and equals the cancelled job.
bool current_job_cancelled();

// Marks the newest job cancelled (nothing before the first job) and kills
// the process group of the browser serving it. Returns at once, whatever
// state the browser is in: the job's own thread sees the pipe close, ends
// with "export cancelled" and reaps the browser.
void cancel_export();

// The folder holding print.html: TESSARINE_PRINT_DIST, then "print" and
// "resources/print" beside the executable (then, in debug builds, the
// development build's folder).
std::optional<std::filesystem::path> find_print_bundle();

// One note handed to the browser print road.
struct ExportItem {
    std::string note_path;
    std::string title;
    std::optional<std::string> title_header;
};

struct BrowserOptions {
    bool page_numbers = false;
    bool export_date = false;
};

// Starts the print browser ahead of a PDF export when the browser road
// would print it: TESSARINE_RENDER is not "0", the print bundle is here and a
// browser is found (without starting the pinned build's download), and no
// job is running. Returns at once; the browser starts on a thread of its own.
void prepare_pdf_export();

// The browser print road. Always takes a job number; refuses when
// TESSARINE_RENDER is "0", when the job is already cancelled, when there is
// nothing to export, without a print bundle or a browser. A failed copy of
// the lecture pages prints once more with them as pictures.
Result<void> render_via_browser(
    const std::vector<ExportItem>& items, const std::string& dest, const BrowserOptions& options);

// The browser road of one area picture: a one-page print job of the objects
// written as a PNG at `png`. Takes the browser job lock and a job number
// like a PDF export, refuses when TESSARINE_RENDER is "0", without a print
// bundle or a browser.
Result<void> render_area_via_browser(const std::vector<note::CanvasObject>& objects, double x, double y, double w,
    double h, double dpi, const std::filesystem::path& png);

} // namespace tn::render_export
