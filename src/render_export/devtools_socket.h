#pragma once

// The client side of one DevTools WebSocket of the headless print browser:
// a small RFC 6455 client over a plain TCP socket whose reads time out every
// second, so that a waiting call can look at its clock and at the export's
// cancellation between reads. It has nothing to do with the DevTools bridge
// of the program's own web views.

#include "records/json/value.h"
#include "records/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tn::render_export {

// A message or frame may be this large: a printed PDF or a picture comes
// back as one base64 text inside one reply.
inline constexpr uint64_t kMaxDevToolsMessage = 256ull * 1024 * 1024;

class DevToolsConnection {
public:
    DevToolsConnection(DevToolsConnection&& other) noexcept;
    DevToolsConnection& operator=(DevToolsConnection&& other) noexcept;
    DevToolsConnection(const DevToolsConnection&) = delete;
    DevToolsConnection& operator=(const DevToolsConnection&) = delete;
    // Closes the TCP stream without a closing handshake.
    ~DevToolsConnection();

    enum class Kind { Text, Binary, Ping, Pong, Close, TimedOut };
    struct Message {
        Kind kind = Kind::TimedOut;
        std::string payload;
    };

    // Writes one masked frame; fails with the socket's text.
    Result<void> send(Kind kind, std::string_view payload);
    // One whole message, or TimedOut after one read time-out without one.
    // Fails on a broken stream, a masked or malformed frame, or one too large.
    Result<Message> receive();

private:
    friend Result<DevToolsConnection> devtools_ws_connect(std::string_view address);
    explicit DevToolsConnection(int fd);
    Result<bool> fill(); // one read; false on a time-out

    int m_fd = -1;
    std::string m_buffer;
    std::string m_fragments;
    Kind m_fragment_kind = Kind::TimedOut; // no message begun
};

// Opens the WebSocket at `address` (ws://IP:PORT/path). The host must be an
// IP literal and the port explicit: no name is resolved.
Result<DevToolsConnection> devtools_ws_connect(std::string_view address);

// Sends {"id","method","params"} and waits for the reply with that id: its
// "result" member (null when absent), or the method's error. `job` is the
// export job the call serves; 0 is never cancelled.
Result<json::Value> devtools_ws_call(
    DevToolsConnection& connection, uint64_t job, uint64_t id, std::string_view method, const json::Value& params);

// One request to the browser's DevTools HTTP endpoint on 127.0.0.1:`port`
// (5 s for the whole exchange): the status and the body, or why no answer came.
struct DevToolsHttpAnswer {
    long status = 0;
    std::string body;
};
Result<DevToolsHttpAnswer> devtools_http(uint16_t port, std::string_view method, std::string_view path);

} // namespace tn::render_export
