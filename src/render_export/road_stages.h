#pragma once

// How long each stage of a browser print job took: a cheap record (a clock
// reading per stage) that the print benchmarks read. tn-invoke prints the
// last job's record on standard error when TESSARINE_ROAD_STAGES is set; the
// program itself never shows it.

#include <chrono>
#include <cstddef>
#include <string>

namespace tn::render_export {

struct RoadStages {
    using Ms = std::chrono::duration<double, std::milli>;
    bool new_browser = false; // launched for this job rather than the kept one
    Ms prepare {}; // the notes read and the job document made
    Ms serve {}; // the job's print server started
    Ms launch {}; // the kept browser checked, or a new one launched until it answered
    Ms tab {}; // a fresh tab and its DevTools session
    Ms navigate {}; // Page.navigate until its answer
    Ms ready {}; // from there until the ready mark was seen (150 ms polls)
    Ms positions {}; // the lecture-page boxes read
    Ms print {}; // Page.printToPDF until its whole answer (base64) came over the pipe
    Ms decode {}; // the answer's base64 decoded
    Ms stamp {}; // the lecture pages stamped in
    Ms close {}; // the tab closed
    Ms write {}; // the file written beside its target and renamed in
    Ms finish {}; // the browser kept (or stopped) and the print server stopped
    size_t printed_bytes = 0; // the browser's PDF
    size_t written_bytes = 0;
    // The page's own clock (from its navigation start), read only when
    // TESSARINE_ROAD_STAGES is set: its load event ended, its last fetch
    // (the job, media, fonts) ended, and the ready mark seen.
    double page_loaded = 0;
    double page_fetched = 0;
    double page_ready = 0;
};

// Whether TESSARINE_ROAD_STAGES asks for the record (read once).
bool road_stages_wanted();

// The last recorded job's stages; `count` is how many jobs were recorded.
struct RecordedStages {
    RoadStages stages;
    size_t count = 0;
};
RecordedStages last_road_stages();
void record_road_stages(const RoadStages& stages);

// One line, "stage milliseconds" pairs in road order, for the benchmarks.
std::string describe_road_stages(const RoadStages& stages);

// Times the stages one after the other: each lap is the time since the last.
class StageClock {
public:
    RoadStages::Ms lap()
    {
        auto now = std::chrono::steady_clock::now();
        RoadStages::Ms took = now - last_;
        last_ = now;
        return took;
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

} // namespace tn::render_export
