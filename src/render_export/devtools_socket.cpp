#include "src/render_export/devtools_socket.h"

#include "records/json/reader.h"
#include "records/json/writer.h"
#include "records/text/base64.h"
#include "src/http/http_client.h"
#include "src/render_export/export_jobs.h"
#include "src/render_export/road_timings.h"
#include "src/render_export/socket_send.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tn::render_export {

namespace {

// The system's text followed by the error number in parentheses.
std::string os_error(int error_number)
{
    return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

// Milliseconds split into seconds and microseconds: 2500 ms gives 2 s and 500000 µs.
Result<void> set_timeout(int fd, int option, std::chrono::milliseconds limit)
{
    timeval value {};
    value.tv_sec = static_cast<time_t>(limit.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
    if (::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) != 0)
        return Error(os_error(errno));
    return {};
}

struct Target {
    sockaddr_storage address {};
    socklen_t length = 0;
    // The authority as written, port included, sent as the Host header.
    std::string host_header;
    std::string path;
};

// ws://HOST:PORT/path?query, HOST an IPv4 literal or a bracketed IPv6 one.
Result<Target> parse_address(std::string_view address)
{
    constexpr std::string_view scheme = "ws://";
    if (address.substr(0, scheme.size()) != scheme || address.size() == scheme.size())
        return Error("devtools address");
    std::string_view rest = address.substr(scheme.size());
    size_t path_at = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, path_at);
    std::string path = path_at == std::string_view::npos ? "/" : std::string(rest.substr(path_at));
    if (!path.empty() && path[0] == '?')
        path.insert(path.begin(), '/');
    if (size_t hash = path.find('#'); hash != std::string::npos)
        path.erase(hash);
    // User information and whitespace are refused; the authority goes into the Host header
    // verbatim.
    if (authority.find('@') != std::string_view::npos || authority.find_first_of(" \t\r\n") != std::string_view::npos)
        return Error("devtools address");

    std::string_view host = authority;
    std::string_view port_text;
    bool has_port = false;
    // Bracketed IPv6: "[::1]:9222" gives host "::1" and port "9222"; anything after "]" other than
    // ":port" is refused.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return Error("devtools address");
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':')
                return Error("devtools address");
            port_text = after.substr(1);
            has_port = true;
        }
    } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port_text = authority.substr(colon + 1);
        has_port = true;
    }
    if (has_port && port_text.empty())
        has_port = false; // "host:" carries no port
    unsigned long port = 0;
    if (has_port) {
        // At most five digits, then at most 65535, so std::stoul cannot throw here.
        if (port_text.size() > 5 || port_text.find_first_not_of("0123456789") != std::string_view::npos)
            return Error("devtools address");
        port = std::stoul(std::string(port_text));
        if (port > 65535)
            return Error("devtools address");
    }

    Target target;
    std::string host_text = host.empty() ? "127.0.0.1" : std::string(host);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&target.address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&target.address);
    // Only numeric address literals are taken; a name such as "localhost" fails with "devtools
    // host".
    if (::inet_pton(AF_INET, host_text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        target.length = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, host_text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        target.length = sizeof(sockaddr_in6);
    } else {
        return Error("devtools host");
    }
    // Tested after the host, so a valid host with no port fails with "devtools port".
    if (!has_port)
        return Error("devtools port");
    target.host_header = std::string(authority);
    target.path = path;
    return target;
}

Result<int> connect_within(const Target& target, std::chrono::milliseconds limit)
{
    // Non-blocking at first so the connect can be bounded by poll.
    int fd = ::socket(target.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Error("devtools connect: " + os_error(errno));
    // Closes the socket on each failure path, as nothing owns the descriptor yet.
    auto fail = [fd](int error_number) {
        ::close(fd);
        return Error("devtools connect: " + os_error(error_number));
    };
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target.address), target.length) != 0) {
        if (errno != EINPROGRESS)
            return fail(errno);
        pollfd waiting { fd, POLLOUT, 0 };
        int ready = ::poll(&waiting, 1, static_cast<int>(limit.count()));
        if (ready == 0)
            return fail(ETIMEDOUT);
        if (ready < 0)
            return fail(errno);
        // A socket that polls ready may still have failed to connect; SO_ERROR holds that outcome.
        int error_number = 0;
        socklen_t size = sizeof error_number;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error_number, &size);
        if (error_number != 0)
            return fail(error_number);
    }
    // Back to blocking: later reads and writes are bounded by the SO_RCVTIMEO and SO_SNDTIMEO
    // options the caller sets.
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // TCP_NODELAY sends small commands at once instead of holding them for coalescing.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

std::string accept_key_for(const std::string& key)
{
    // The accept key is the base64 of SHA-1 over the client key joined with the fixed WebSocket
    // GUID of RFC 6455.
    std::string joined = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    return text::base64_encode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

// ASCII letters only; other bytes stay as they are.
std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The server's answer to the opening request: 101 with the matching accept key.
Result<std::string> handshake(int fd, const Target& target)
{
    unsigned char nonce[16];
    // 16 random bytes, which base64 turns into a 24-character key.
    RAND_bytes(nonce, sizeof nonce);
    std::string key = text::base64_encode(std::string_view(reinterpret_cast<const char*>(nonce), sizeof nonce));
    // No Origin header: the browser refuses DevTools sockets from origins it was not told about.
    std::string request = "GET " + target.path + " HTTP/1.1\r\nHost: " + target.host_header
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key
        + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (auto sent = send_all(fd, request); !sent)
        return Error(sent.error().text());
    std::string answer;
    char chunk[4096];
    size_t end = std::string::npos;
    // Reads until the blank line that ends the headers, giving up past 64 KiB; the receive
    // time-out the caller set shows up as EAGAIN, reported as "no answer".
    while ((end = answer.find("\r\n\r\n")) == std::string::npos) {
        if (answer.size() > 65536)
            return Error("answer headers too large");
        ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got == 0)
            return Error("connection closed during the handshake");
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Error(errno == EAGAIN || errno == EWOULDBLOCK ? std::string("no answer") : os_error(errno));
        }
        answer.append(chunk, static_cast<size_t>(got));
    }
    std::string head = answer.substr(0, end);
    // Bytes after the headers may already hold the first frames, so they are returned for the
    // connection's buffer.
    std::string rest = answer.substr(end + 4);
    size_t line_end = head.find("\r\n");
    std::string status = head.substr(0, line_end);
    if (status.rfind("HTTP/1.1 101", 0) != 0)
        return Error("unexpected answer: " + status);
    bool accepted = false;
    size_t at = line_end;
    // Walks the header lines after the status; names compare case-insensitively, values are
    // trimmed of spaces and tabs, and a later Sec-WebSocket-Accept line overrides an earlier one.
    while (at != std::string::npos && at < head.size()) {
        size_t next = head.find("\r\n", at + 2);
        std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        size_t colon = line.find(':');
        if (colon != std::string::npos && lower(line.substr(0, colon)) == "sec-websocket-accept") {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            value.erase(value.find_last_not_of(" \t") + 1);
            accepted = value == accept_key_for(key);
        }
        at = next;
    }
    if (!accepted)
        return Error("the accept key does not match");
    return rest;
}

// Job 0 is never cancelled; any other job must equal the one export_jobs marks as cancelled.
bool cancelled(uint64_t job)
{
    return job != 0 && export_jobs().cancelled_job.load() == job;
}

// An unsigned id, or a non-negative signed one, equal to wanted matches; any other kind never
// does.
bool is_reply_id(const json::Value* id, uint64_t wanted)
{
    if (!id)
        return false;
    if (id->kind() == json::Kind::Unsigned)
        return id->as_unsigned() == wanted;
    if (id->kind() == json::Kind::Signed)
        return id->as_signed() >= 0 && static_cast<uint64_t>(id->as_signed()) == wanted;
    return false;
}

} // namespace

// Takes ownership of fd; the destructor closes it.
DevToolsConnection::DevToolsConnection(int fd)
    : m_fd(fd)
{
}

// The moved-from connection keeps -1, so only one object closes the descriptor.
DevToolsConnection::DevToolsConnection(DevToolsConnection&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_buffer(std::move(other.m_buffer))
    , m_fragments(std::move(other.m_fragments))
    , m_fragment_kind(other.m_fragment_kind)
{
}

// Closes this connection's own descriptor before taking the other's.
DevToolsConnection& DevToolsConnection::operator=(DevToolsConnection&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_buffer = std::move(other.m_buffer);
        m_fragments = std::move(other.m_fragments);
        m_fragment_kind = other.m_fragment_kind;
    }
    return *this;
}

DevToolsConnection::~DevToolsConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<void> DevToolsConnection::send(Kind kind, std::string_view payload)
{
    if (m_fd < 0)
        return Error("connection closed");
    // Close and TimedOut both map to the close opcode 0x8.
    uint8_t opcode = kind == Kind::Text ? 0x1
        : kind == Kind::Binary          ? 0x2
        : kind == Kind::Ping            ? 0x9
        : kind == Kind::Pong            ? 0xA
                                        : 0x8;
    std::string frame;
    // 14 is the largest header: two bytes, eight of length, four of mask.
    frame.reserve(payload.size() + 14);
    // FIN is always set: every payload goes out as a single frame.
    frame.push_back(static_cast<char>(0x80 | opcode));
    uint64_t size = payload.size();
    // Under 126 the length fits the second byte, up to 65535 it is 126 plus two bytes, else 127
    // plus eight; a 300-byte payload gives 0xFE, 0x01, 0x2C, the 0x80 bit marking the mask.
    if (size < 126) {
        frame.push_back(static_cast<char>(0x80 | size));
    } else if (size <= 0xFFFF) {
        frame.push_back(static_cast<char>(0x80 | 126));
        frame.push_back(static_cast<char>(size >> 8));
        frame.push_back(static_cast<char>(size & 0xFF));
    } else {
        frame.push_back(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>((size >> shift) & 0xFF));
    }
    // A client masks every frame it sends (RFC 6455 section 5.3).
    unsigned char mask[4];
    RAND_bytes(mask, sizeof mask);
    frame.append(reinterpret_cast<const char*>(mask), 4);
    size_t start = frame.size();
    frame.append(payload);
    for (size_t i = 0; i < payload.size(); ++i)
        frame[start + i] = static_cast<char>(frame[start + i] ^ mask[i % 4]);
    return send_all(m_fd, frame);
}

// One recv; with SO_RCVTIMEO set, a read window that passes with no data gives EAGAIN and so
// false, while the peer closing is an error.
Result<bool> DevToolsConnection::fill()
{
    if (m_fd < 0)
        return Error("connection closed");
    char chunk[128 * 1024];
    while (true) {
        ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            m_buffer.append(chunk, static_cast<size_t>(got));
            return true;
        }
        if (got == 0)
            return Error("connection closed");
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return false;
        return Error(os_error(errno));
    }
}

// Control frames are returned as soon as they arrive, even between the fragments of a data
// message; data frames build up in m_fragments, with m_fragment_kind TimedOut meaning no message
// is in progress.
Result<DevToolsConnection::Message> DevToolsConnection::receive()
{
    while (true) {
        // One whole frame in the buffer?
        if (m_buffer.size() >= 2) {
            auto byte = [this](size_t i) { return static_cast<uint8_t>(m_buffer[i]); };
            bool fin = byte(0) & 0x80;
            uint8_t opcode = byte(0) & 0x0F;
            // A server never masks its frames (RFC 6455 section 5.1); a masked one is refused.
            if (byte(1) & 0x80)
                return Error("masked frame from the server");
            if (byte(0) & 0x70)
                return Error("reserved bits set");
            // 126 and 127 announce a 2- or 8-byte length that may not have arrived yet;
            // complete_header is then false and more is read.
            uint64_t size = byte(1) & 0x7F;
            size_t header = 2;
            bool complete_header = true;
            if (size == 126) {
                header = 4;
                complete_header = m_buffer.size() >= header;
                if (complete_header)
                    size = (uint64_t(byte(2)) << 8) | byte(3);
            } else if (size == 127) {
                header = 10;
                complete_header = m_buffer.size() >= header;
                if (complete_header) {
                    size = 0;
                    for (size_t i = 2; i < 10; ++i)
                        size = (size << 8) | byte(i);
                }
            }
            if (complete_header) {
                // Tested before waiting for the payload, so an announced oversize frame fails at
                // once.
                if (size > kMaxDevToolsMessage)
                    return Error("frame too large");
                if (m_buffer.size() >= header + size) {
                    std::string payload = m_buffer.substr(header, size);
                    m_buffer.erase(0, header + size);
                    if (opcode >= 0x8) {
                        // Control frames must be final and at most 125 bytes.
                        if (!fin || size > 125)
                            return Error("malformed control frame");
                        Kind kind = opcode == 0x8 ? Kind::Close : opcode == 0x9 ? Kind::Ping : Kind::Pong;
                        // Tested after the kind is chosen: opcodes 0xB to 0xF are refused.
                        if (opcode > 0xA)
                            return Error("unknown opcode");
                        return Message { kind, std::move(payload) };
                    }
                    if (opcode == 0x0) {
                        // A continuation is refused only when no message is in progress.
                        if (m_fragments.empty() && m_fragment_kind == Kind::TimedOut)
                            return Error("continuation without a start");
                    } else if (opcode == 0x1 || opcode == 0x2) {
                        if (m_fragment_kind != Kind::TimedOut)
                            return Error("new message inside a fragmented one");
                        m_fragment_kind = opcode == 0x1 ? Kind::Text : Kind::Binary;
                        m_fragments.clear();
                    } else {
                        return Error("unknown opcode");
                    }
                    // The limit covers the whole reassembled message, not just one frame.
                    if (m_fragments.size() + payload.size() > kMaxDevToolsMessage)
                        return Error("message too large");
                    m_fragments += payload;
                    if (fin) {
                        Message message { m_fragment_kind, std::move(m_fragments) };
                        m_fragments.clear();
                        m_fragment_kind = Kind::TimedOut;
                        return message;
                    }
                    continue;
                }
            }
        }
        // A read window with no data yields a TimedOut message; a partial frame stays in the
        // buffer for the next call.
        if (!TRY(fill()))
            return Message { Kind::TimedOut, {} };
    }
}

// The connection wraps fd right after connecting so any later failure closes it; the handshake
// runs under its own receive time-out, its leftover bytes seed the buffer, and only then does the
// receive time-out become the read window receive relies on.
Result<DevToolsConnection> devtools_ws_connect(std::string_view address)
{
    Target target = TRY(parse_address(address));
    const RoadTimings& timings = road_timings();
    int fd = TRY(connect_within(target, timings.devtools_connect));
    DevToolsConnection connection(fd);
    // Writes block at most 30 seconds.
    TRY(set_timeout(fd, SO_SNDTIMEO, std::chrono::seconds(30)));
    TRY(set_timeout(fd, SO_RCVTIMEO, timings.devtools_handshake));
    auto rest = handshake(fd, target);
    if (!rest)
        return Error("devtools handshake: " + rest.error().text());
    connection.m_buffer = rest.release_value();
    TRY(set_timeout(fd, SO_RCVTIMEO, timings.devtools_read));
    return connection;
}

Result<json::Value> devtools_ws_call(
    DevToolsConnection& connection, uint64_t job, uint64_t id, std::string_view method, const json::Value& params)
{
    constexpr const char* kCancelled = "export cancelled";
    if (cancelled(job))
        return Error(kCancelled);
    // Members in this order: id, method, params.
    std::string command = "{\"id\":" + std::to_string(id) + ",\"method\":";
    // No sessionId is sent, and replies are matched by id alone.
    json::append_string_literal(command, method);
    command += ",\"params\":" + json::write_compact(params) + "}";
    if (auto sent = connection.send(DevToolsConnection::Kind::Text, command); !sent)
        return Error("devtools send: " + sent.error().text());

    auto started = std::chrono::steady_clock::now();
    while (true) {
        if (cancelled(job))
            return Error(kCancelled);
        // Tested before each receive, so a call may overrun the reply limit by up to one read
        // window.
        if (std::chrono::steady_clock::now() - started > road_timings().devtools_reply)
            return Error(std::string(method) + " timed out");
        auto message = connection.receive();
        if (!message) {
            if (cancelled(job))
                return Error(kCancelled);
            return Error("devtools read: " + message.error().text());
        }
        switch (message->kind) {
        // Time-outs, binary messages and pongs are skipped.
        case DevToolsConnection::Kind::TimedOut:
        case DevToolsConnection::Kind::Binary:
        case DevToolsConnection::Kind::Pong:
            continue;
        // Pings are answered with a pong carrying the same payload; a failed pong is ignored and
        // the wait goes on.
        case DevToolsConnection::Kind::Ping:
            (void)connection.send(DevToolsConnection::Kind::Pong, message->payload);
            continue;
        case DevToolsConnection::Kind::Close:
            // A close frame ends the call, reported as cancellation when the job was cancelled.
            if (cancelled(job))
                return Error(kCancelled);
            return Error("browser closed DevTools during " + std::string(method));
        case DevToolsConnection::Kind::Text:
            break;
        }
        auto parsed = json::parse(message->payload);
        // Events, replies to other ids and texts that are not JSON are dropped.
        if (!parsed || !parsed->is_object() || !is_reply_id(parsed->find("id"), id))
            continue;
        if (const json::Value* error = parsed->find("error"))
            return Error(std::string(method) + ": " + json::write_compact(*error));
        if (const json::Value* result = parsed->find("result"))
            return *result;
        return json::Value(nullptr);
    }
}

Result<DevToolsHttpAnswer> devtools_http(uint16_t port, std::string_view method, std::string_view path)
{
    http::HttpGet request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + std::string(path);
    request.time_limit = road_timings().http;
    // The method is set only when it is not GET.
    if (method != "GET")
        request.method = std::string(method);
    auto outcome = http::http_client()->get(request);
    // Any status is an answer; only a failed request is an error: "no connection" for a connect
    // failure, "no answer" for any other.
    if (auto* reply = std::get_if<http::HttpReply>(&outcome))
        return DevToolsHttpAnswer { reply->status, std::move(reply->body) };
    return Error(std::get<http::HttpFailure>(outcome) == http::HttpFailure::Connect ? "no connection" : "no answer");
}

} // namespace tn::render_export
