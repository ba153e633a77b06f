#pragma once

// The DevTools channel of the headless print browser: the two pipes it gets
// with --remote-debugging-pipe (it reads commands on its descriptor 3 and
// writes replies and events on its descriptor 4), each message a JSON text
// ended by a NUL byte. No socket is opened, so no other process, and no
// other user of the computer, can reach the browser. Reads wait at most
// one read time-out at a time, so that a waiting call can look at its clock
// and at the export's cancellation between reads.

#include "records/json/value.h"
#include "records/result.h"
#include "records/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tn::render_export {

// A message may be this large: a printed PDF or a picture comes back as one
// base64 text inside one reply.
inline constexpr uint64_t kMaxDevToolsMessage = 256ull * 1024 * 1024;

class DevToolsPipe {
public:
    // `to_browser` is written (the browser's descriptor 3), `from_browser`
    // read (its descriptor 4).
    DevToolsPipe(UniqueFd to_browser, UniqueFd from_browser);

    // Sends {"id","method","params"} (and "sessionId" for a tab's session
    // when `session` is not empty) and waits for the reply with that id and
    // session: its "result" member (null when absent), or the method's
    // error. `job` is the export job the call serves; 0 is never cancelled.
    // Waits at most `limit`, or the road's reply limit when it is zero.
    Result<json::Value> call(uint64_t job, uint64_t id, std::string_view method, const json::Value& params,
        std::string_view session = {}, std::chrono::milliseconds limit = {});

    // Writes one command and does not wait for its reply (closing the
    // browser); gives up after a moment when the browser reads nothing.
    Result<void> send(uint64_t id, std::string_view method, const json::Value& params);

    // A new id for a browser-level command; far above a job's own ids.
    uint64_t next_id() { return ++m_last_id; }

private:
    // One read; false on a time-out, an error when the browser's end is closed.
    Result<bool> fill(std::chrono::milliseconds wait);
    Result<void> write_all(std::string_view bytes, std::chrono::milliseconds limit);

    UniqueFd m_to_browser;
    UniqueFd m_from_browser;
    std::string m_buffer;
    uint64_t m_last_id = 1'000'000;
};

} // namespace tn::render_export
