/*
 * Implements the pipe side of DevToolsPipe. command_text serializes a command ended by a NUL byte,
 * write_all pushes it through the non-blocking descriptor within a deadline, and call then reads
 * with fill into m_buffer, splitting messages at NUL bytes and dropping each one that is not the
 * reply with its id and session. m_buffer outlives each call, so bytes received after a reply stay
 * there for the next call.
 */
#include "src/render_export/devtools_pipe.h"

#include "records/json/reader.h"
#include "records/json/writer.h"
#include "src/render_export/export_jobs.h"
#include "src/render_export/road_timings.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace tn::render_export {

namespace {

constexpr const char* kCancelled = "export cancelled";

// Job 0 never counts as cancelled; any other job must be the one export_jobs marks as cancelled.
bool cancelled(uint64_t job)
{
    return job != 0 && export_jobs().cancelled_job.load() == job;
}

// Matches an unsigned id, or a signed one that is not negative; ids of any other kind never match.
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

// An empty session matches only messages without "sessionId", the browser-level ones; a given
// session must match exactly.
bool is_session(const json::Value& message, std::string_view session)
{
    const json::Value* named = message.find("sessionId");
    if (session.empty())
        return !named;
    return named && named->is_string() && named->as_string() == session;
}

std::string command_text(uint64_t id, std::string_view method, const json::Value& params, std::string_view session)
{
    // Members in this order: id, method, params, then the session when there is one.
    std::string command = "{\"id\":" + std::to_string(id) + ",\"method\":";
    json::append_string_literal(command, method);
    command += ",\"params\":" + json::write_compact(params);
    if (!session.empty()) {
        command += ",\"sessionId\":";
        json::append_string_literal(command, session);
    }
    command += "}";
    // The NUL ends the message on the pipe; id 7, method "Page.enable" and empty-object params
    // give {"id":7,"method":"Page.enable","params":{}} followed by NUL.
    command += '\0';
    return command;
}

} // namespace

DevToolsPipe::DevToolsPipe(UniqueFd to_browser, UniqueFd from_browser)
    : m_to_browser(std::move(to_browser))
    , m_from_browser(std::move(from_browser))
{
}

Result<void> DevToolsPipe::write_all(std::string_view bytes, std::chrono::milliseconds limit)
{
    // The deadline is tested only when the descriptor is full, so a write that keeps making
    // progress never times out.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a browser that has ended fails the write instead of raising SIGPIPE.
        ssize_t sent = ::send(m_to_browser.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (std::chrono::steady_clock::now() >= deadline)
                return Error("write timed out");
            // Waits at most 200 ms for room; the poll's outcome is not checked because the next
            // send tells.
            pollfd ready { m_to_browser.get(), POLLOUT, 0 };
            (void)::poll(&ready, 1, 200);
            continue;
        }
        return Error(sent < 0 ? std::strerror(errno) : "nothing written");
    }
    return {};
}

Result<bool> DevToolsPipe::fill(std::chrono::milliseconds wait)
{
    pollfd ready { m_from_browser.get(), POLLIN, 0 };
    // An interrupted poll counts as a time-out (false), and a recv that finds nothing right after
    // a ready poll also answers false.
    int polled = ::poll(&ready, 1, static_cast<int>(wait.count()));
    if (polled < 0 && errno != EINTR)
        return Error(std::strerror(errno));
    if (polled <= 0)
        return false;
    char chunk[65536];
    ssize_t got = ::recv(m_from_browser.get(), chunk, sizeof chunk, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return false;
    if (got < 0)
        return Error(std::strerror(errno));
    if (got == 0)
        return Error("the browser's end is closed");
    m_buffer.append(chunk, static_cast<size_t>(got));
    return true;
}

Result<void> DevToolsPipe::send(uint64_t id, std::string_view method, const json::Value& params)
{
    return write_all(command_text(id, method, params, {}), std::chrono::milliseconds(200));
}

Result<json::Value> DevToolsPipe::call(uint64_t job, uint64_t id, std::string_view method, const json::Value& params,
    std::string_view session, std::chrono::milliseconds limit)
{
    if (cancelled(job))
        return Error(kCancelled);
    // The command gets 30 seconds to be written, apart from the reply limit.
    if (auto sent = write_all(command_text(id, method, params, session), std::chrono::seconds(30)); !sent)
        return Error("devtools send: " + sent.error().text());

    if (limit.count() <= 0)
        limit = road_timings().devtools_reply;
    auto started = std::chrono::steady_clock::now();
    size_t scanned = 0; // bytes of the buffer already known to hold no NUL
    while (true) {
        size_t end = m_buffer.find('\0', scanned);
        if (end == std::string::npos) {
            // The size limit applies only while no NUL has been seen.
            if (m_buffer.size() > kMaxDevToolsMessage)
                return Error("devtools read: message too large");
            scanned = m_buffer.size();
            if (cancelled(job))
                return Error(kCancelled);
            // Tested between reads only, so a call may run over its limit by up to one
            // devtools_read wait.
            if (std::chrono::steady_clock::now() - started > limit)
                return Error(std::string(method) + " timed out");
            auto read = fill(road_timings().devtools_read);
            // Any read error, a closed end or a failed poll alike, is reported as the browser
            // closing DevTools unless the job was cancelled meanwhile.
            if (!read) {
                if (cancelled(job))
                    return Error(kCancelled);
                return Error("browser closed DevTools during " + std::string(method));
            }
            continue;
        }
        std::string text = m_buffer.substr(0, end);
        // Removes the message and its NUL; what follows stays for the next message or call.
        m_buffer.erase(0, end + 1);
        scanned = 0;
        // Events, replies to other calls and texts that are not JSON are dropped.
        auto parsed = json::parse(text);
        if (!parsed || !parsed->is_object() || !is_reply_id(parsed->find("id"), id) || !is_session(*parsed, session))
            continue;
        if (const json::Value* error = parsed->find("error"))
            return Error(std::string(method) + ": " + json::write_compact(*error));
        if (const json::Value* result = parsed->find("result"))
            return *result;
        // A reply with neither "error" nor "result" gives null.
        return json::Value(nullptr);
    }
}

} // namespace tn::render_export
