#pragma once

// One print job in the headless browser: a browser (the kept one or a new
// one), a fresh tab, the print page loaded from the job's print server, the
// wait for its ready mark, the lecture-page boxes when asked, then a PDF
// printed or a picture captured and written at the output path.

#include "records/app/args.h"
#include "records/result.h"
#include "src/render_export/print_browser.h"
#include "src/render_export/road_stages.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tn::render_export {

struct PdfOutput {
    std::filesystem::path path;
};
struct PngOutput {
    std::filesystem::path path;
    double scale = 1; // device pixels per CSS pixel
};
using PrintOutput = std::variant<PdfOutput, PngOutput>;

struct PrintJobRequest {
    uint64_t job = 0; // 0: never cancelled
    std::filesystem::path exe;
    std::optional<PrintBrowser> browser; // out: the browser that served the job
    std::string page_address; // the print page on the job's print server
    bool stamp = false;
    std::vector<std::string> stamp_ids;
    PrintOutput output;
    std::optional<std::pair<double, double>> viewport; // CSS pixels
    std::pair<double, double> paper { 8.270833333333334, 11.697916666666666 }; // inches
    RoadStages stages; // out: how long each stage took, as far as the job came
};

Result<void> print_job(PrintJobRequest& request);

} // namespace tn::render_export
