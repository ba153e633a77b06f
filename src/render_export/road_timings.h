#pragma once

// Every wait of the print road in one place, so that tests can shorten them.
// The program never changes them.

#include <chrono>

namespace tn::render_export {

struct RoadTimings {
    std::chrono::milliseconds devtools_read { 1000 }; // one pipe read while a call waits
    std::chrono::milliseconds devtools_reply { 60000 }; // one command's reply
    std::chrono::milliseconds reuse_check { 5000 }; // a kept browser's answer before it is reused
    std::chrono::milliseconds launch_wait { 20000 }; // a new browser's first answer on its pipe
    std::chrono::milliseconds close_wait { 1000 }; // a closing browser's own end before its group is killed
    std::chrono::milliseconds page_ready { 45000 }; // for the print page's ready mark
    std::chrono::milliseconds reaper_period { 10000 };
    std::chrono::milliseconds idle_limit { 60000 }; // a kept browser's longest rest
    std::chrono::milliseconds cleanup_pause { 500 }; // between the stale-process clean-up and the second launch
};

RoadTimings& road_timings();

} // namespace tn::render_export
