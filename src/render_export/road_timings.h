#pragma once

// Every wait of the print road in one place, so that tests can shorten them.
// The program never changes them.

#include <chrono>

namespace tn::render_export {

struct RoadTimings {
    std::chrono::milliseconds devtools_read { 1000 }; // one socket read while a call waits
    std::chrono::milliseconds devtools_handshake { 10000 };
    std::chrono::milliseconds devtools_connect { 5000 };
    std::chrono::milliseconds devtools_reply { 60000 }; // one command's reply
    std::chrono::milliseconds http { 5000 }; // one request to the DevTools endpoint
    std::chrono::milliseconds exit_check { 5000 }; // before an ended browser counts as ended
    std::chrono::milliseconds port_wait { 20000 }; // for the DevTools port file
    std::chrono::milliseconds page_ready { 45000 }; // for the print page's ready mark
    std::chrono::milliseconds reaper_period { 10000 };
    std::chrono::milliseconds idle_limit { 60000 }; // a kept browser's longest rest
    std::chrono::milliseconds cleanup_pause { 500 }; // between the stale-process clean-up and the second launch
};

RoadTimings& road_timings();

} // namespace tn::render_export
