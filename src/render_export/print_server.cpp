#include "src/render_export/print_server.h"

#include "records/text/percent.h"
#include "src/atomic/atomic_write.h"
#include "src/media/media_store.h"
#include "src/render_export/export_jobs.h"
#include "src/render_export/road_stages.h"
#include "src/render_export/socket_send.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tn::render_export {

namespace {

// Once the buffered head exceeds this size without its closing blank line, the connection is
// closed with no answer.
constexpr size_t kMaxHead = 65536;

std::string trim(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// Accepts one leading plus sign and at most 20 digits, and checks every step for overflow:
// 18446744073709551615 reads, but 18446744073709551616 gives nothing.
std::optional<uint64_t> read_u64(std::string_view text)
{
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

HttpAnswer plain(std::string status)
{
    return HttpAnswer { std::move(status), {}, {} };
}

// Both paths are made canonical, which resolves symlinks, and the file must lie strictly inside
// the bundle root, compared component by component. Any ".." in the request, a missing file, or
// the root itself gives 404. Only a read failure after these checks gives no answer at all.
std::optional<HttpAnswer> serve_file(const fs::path& bundle, const std::string& relative)
{
    if (relative.find("..") != std::string::npos)
        return plain("404 Not Found");
    std::error_code error;
    fs::path root = fs::canonical(bundle, error);
    if (error)
        return plain("404 Not Found");
    fs::path file = fs::canonical(root / relative, error);
    if (error)
        return plain("404 Not Found");
    auto [root_end, file_at] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (root_end != root.end() || file == root)
        return plain("404 Not Found");
    auto bytes = atomic::read_file_bytes(file);
    if (!bytes)
        return std::nullopt;
    return HttpAnswer { "200 OK", { { "Content-Type", mime_type_for(file) }, { "Cache-Control", "no-store" } },
        bytes.release_value() };
}

HttpAnswer serve_media_file(
    std::string_view rest, const std::optional<std::string>& range, const std::set<std::string>& job_media)
{
    // A name whose escapes do not read is no medium of the job.
    std::string name = text::percent_decode(rest).value_or("");
    if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos
        || name.find('\\') != std::string::npos)
        return plain("404 Not Found");
    std::string key = "media/" + name;
    // The media store holds every note's media; a job shows only its own.
    if (!job_media.contains(key))
        return plain("404 Not Found");
    // A medium the store cannot describe is given a generic type and size 0, so any range request
    // for it gets 416.
    auto info = media::serve_media(key);
    std::string mime = info ? info->mime : "application/octet-stream";
    uint64_t size = info ? info->size : 0;
    if (range) {
        // The span is inclusive: bytes=0-99 of a 1000-byte medium answers 206 with Content-Range
        // bytes 0-99/1000.
        auto span = parse_byte_range(*range, size);
        if (!span)
            return HttpAnswer { "416 Range Not Satisfiable", { { "Content-Range", "bytes */" + std::to_string(size) } },
                {} };
        auto bytes = media::read_media_range(key, span->first, span->second);
        return HttpAnswer { "206 Partial Content",
            { { "Content-Type", mime }, { "Accept-Ranges", "bytes" },
                { "Content-Range",
                    "bytes " + std::to_string(span->first) + "-" + std::to_string(span->second) + "/"
                        + std::to_string(size) },
                { "Cache-Control", "no-store" } },
            bytes ? bytes.release_value() : std::string() };
    }
    auto bytes = media::read_media_range(key, 0, media::kToEnd);
    return HttpAnswer { "200 OK",
        { { "Content-Type", mime }, { "Accept-Ranges", "bytes" }, { "Cache-Control", "no-store" } },
        bytes ? bytes.release_value() : std::string() };
}

// Every answer states Content-Length and closes the connection, so the client reads exactly the
// body. A failed head send returns before the body is sent.
Result<void> write_http_response(int fd, const HttpAnswer& answer)
{
    std::string head = "HTTP/1.1 " + answer.status
        + "\r\nConnection: close\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    TRY(send_all(fd, head));
    return send_all(fd, answer.body);
}

// The read and write timeouts keep a silent client from holding its thread forever. The head is
// read up to the first blank line, anything after it is ignored, and the descriptor is closed on
// every path.
void serve_connection(int fd, const PrintSite& site)
{
    timeval read_limit { 15, 0 };
    timeval write_limit { 30, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &read_limit, sizeof read_limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &write_limit, sizeof write_limit);
    std::string buffer;
    char chunk[2048];
    size_t end = std::string::npos;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (buffer.size() > kMaxHead) {
            ::close(fd);
            return;
        }
        ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        // A read interrupted by a signal is retried. An error, a timeout or a closed peer ends the
        // connection with no answer.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ::close(fd);
            return;
        }
        buffer.append(chunk, static_cast<size_t>(got));
    }
    if (auto answer = answer_print_request(std::string_view(buffer).substr(0, end), site))
        (void)write_http_response(fd, *answer);
    ::close(fd);
}

} // namespace

// Reads one bytes=start-end form. A missing start means 0, a missing end means the last byte, and
// an end beyond the resource is cut to size - 1. With size 1000: bytes=500- gives 500-999,
// bytes=0-5000 gives 0-999, and bytes=1000-1 gives nothing. A list such as 0-1,2-3 fails the digit
// check.
std::optional<std::pair<uint64_t, uint64_t>> parse_byte_range(std::string_view value, uint64_t size)
{
    std::string text = trim(value);
    if (text.rfind("bytes=", 0) != 0)
        return std::nullopt;
    std::string_view rest = std::string_view(text).substr(6);
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos || size == 0)
        return std::nullopt;
    std::string_view first = rest.substr(0, dash);
    std::string_view last = rest.substr(dash + 1);
    uint64_t start = 0;
    if (!first.empty()) {
        auto read = read_u64(first);
        if (!read)
            return std::nullopt;
        start = *read;
    }
    uint64_t end = size - 1;
    if (!last.empty()) {
        auto read = read_u64(last);
        if (!read)
            return std::nullopt;
        end = *read;
    }
    if (start >= size)
        return std::nullopt;
    end = std::min(end, size - 1);
    if (end < start)
        return std::nullopt;
    return std::pair { start, end };
}

// Chooses by extension alone, without the dot and case-sensitively, so .PNG or no extension falls
// back to application/octet-stream.
std::string mime_type_for(const fs::path& path)
{
    std::string extension = path.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    if (extension == "js" || extension == "mjs")
        return "text/javascript; charset=utf-8";
    if (extension == "css")
        return "text/css; charset=utf-8";
    if (extension == "html")
        return "text/html; charset=utf-8";
    if (extension == "json")
        return "application/json";
    if (extension == "wasm")
        return "application/wasm";
    if (extension == "svg")
        return "image/svg+xml";
    if (extension == "png")
        return "image/png";
    if (extension == "woff")
        return "font/woff";
    if (extension == "woff2")
        return "font/woff2";
    if (extension == "ttf")
        return "font/ttf";
    return "application/octet-stream";
}

// getrandom may return fewer bytes than asked, so the loop fills the rest. Each byte becomes two
// hex digits, high nibble first, so 0x3f gives 3f.
Result<std::string> random_print_token()
{
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Without the system's generator there is no secret to hand out; the job must not run open.
        if (n <= 0)
            return Error(std::string("print server: no random token: ") + std::strerror(errno));
        got += static_cast<size_t>(n);
    }
    std::string token;
    for (unsigned char byte : bytes) {
        token += "0123456789abcdef"[byte >> 4];
        token += "0123456789abcdef"[byte & 15];
    }
    return token;
}

// The head is split on CRLF. The first line gives the method and target, which default to GET and
// /. Header names match case-insensitively, and the first Host and the first Range win.
std::optional<HttpAnswer> answer_print_request(std::string_view head, const PrintSite& site)
{
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (true) {
        size_t next = head.find("\r\n", at);
        lines.push_back(head.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos)
            break;
        at = next + 2;
    }
    std::istringstream request_line { std::string(lines[0]) };
    std::string method;
    std::string target;
    request_line >> method >> target;
    if (method.empty())
        method = "GET";
    if (target.empty())
        target = "/";
    std::optional<std::string> host;
    std::optional<std::string> range;
    for (size_t i = 1; i < lines.size(); ++i) {
        size_t colon = lines[i].find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string name = trim(lines[i].substr(0, colon));
        for (char& c : name)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        std::string value = trim(lines[i].substr(colon + 1));
        if (name == "host" && !host)
            host = value;
        if (name == "range" && !range)
            range = value;
    }
    // Only pages loaded from 127.0.0.1 itself: a name that resolves here (DNS rebinding) is refused.
    if (!host || host->size() < 10 || host->rfind("127.0.0.1:", 0) != 0)
        return plain("403 Forbidden");
    // The query string is dropped before any matching.
    std::string path = target.substr(0, target.find('?'));
    // The token first: without it nothing of the job, not even its page, is there.
    std::string prefix = "/" + site.token + "/";
    if (site.token.empty() || path.size() < prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return plain("404 Not Found");
    // Keeps the slash that ends the prefix, so /<token>/job.json becomes /job.json and /<token>/
    // becomes /.
    path.erase(0, prefix.size() - 1);
    // OPTIONS gets an empty 204 for any path behind the token.
    if (method == "OPTIONS")
        return plain("204 No Content");
    if (path == "/job.json")
        return HttpAnswer { "200 OK", { { "Content-Type", "application/json" }, { "Cache-Control", "no-store" } },
            site.job_document };
    if (path == "/")
        return serve_file(site.bundle, "print.html");
    if (path.rfind("/media/", 0) == 0)
        return serve_media_file(std::string_view(path).substr(7), range, site.media_keys);
    // Leading slashes are stripped to make the path relative to the bundle. A path of slashes
    // only, such as //, becomes empty and gets 404.
    std::string relative = path.substr(std::min(path.find_first_not_of('/'), path.size()));
    if (relative.empty())
        return plain("404 Not Found");
    return serve_file(site.bundle, relative);
}

// Owned jointly by the server and every connection thread, so a connection that outlives the
// accept loop still has its site and lock.
struct PrintServer::Shared {
    std::atomic<bool> stop { false };
    PrintSite site;
    std::mutex lock;
    std::condition_variable changed;
    std::set<int> open; // connections being served
};

// The listening socket is non-blocking, so accept4 returns at once and the loop notices stop
// within about 30 ms. Every failure closes the socket before returning.
Result<std::unique_ptr<PrintServer>> PrintServer::start(PrintSite site)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Error(std::string("print server: ") + std::strerror(errno));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // The zeroed port lets the system choose one, and getsockname below reads the chosen port
    // back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::string reason = std::strerror(errno);
        ::close(fd);
        return Error("print server: " + reason);
    }
    auto token = random_print_token();
    if (!token) {
        ::close(fd);
        return token.release_error();
    }
    std::unique_ptr<PrintServer> server(new PrintServer());
    server->m_port = ntohs(address.sin_port);
    site.token = token.release_value();
    server->m_token = site.token;
    server->m_shared = std::make_shared<Shared>();
    server->m_shared->site = std::move(site);
    // The accept thread owns the listening descriptor and closes it when it leaves. It leaves on
    // stop, or on any accept error other than EAGAIN, EWOULDBLOCK or EINTR.
    server->m_thread = std::make_unique<std::thread>([fd, shared = server->m_shared] {
        while (!shared->stop.load()) {
            {
                // At the cap, the next connection waits in the listening queue.
                std::unique_lock lock(shared->lock);
                shared->changed.wait_for(lock, std::chrono::milliseconds(30), [&] {
                    return shared->stop.load() || shared->open.size() < static_cast<size_t>(kMaxPrintConnections);
                });
                if (shared->stop.load())
                    break;
                if (shared->open.size() >= static_cast<size_t>(kMaxPrintConnections))
                    continue;
            }
            int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                    continue;
                }
                break;
            }
            {
                std::scoped_lock lock(shared->lock);
                // The connection is recorded before its thread starts, so stop sees it even if
                // that thread has not run yet.
                shared->open.insert(connection);
            }
            // Each connection thread removes itself and wakes both waiters: the accept loop
            // waiting for room under the cap, and stop waiting for the set to empty.
            std::thread([connection, shared] {
                serve_connection(connection, shared->site);
                std::scoped_lock lock(shared->lock);
                shared->open.erase(connection);
                shared->changed.notify_all();
            }).detach();
        }
        ::close(fd);
    });
    return server;
}

std::string PrintServer::base_address() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/" + m_token + "/";
}

// The accept thread is joined first, so no connection can be added while the open ones are shut
// down. shutdown, not close, is used, so each descriptor is still closed by its own thread. A
// second call, such as the destructor's after start_print_job's, finds nothing joinable and an
// empty set.
void PrintServer::stop()
{
    if (!m_shared)
        return;
    m_shared->stop.store(true);
    m_shared->changed.notify_all();
    if (m_thread && m_thread->joinable())
        m_thread->join();
    std::unique_lock lock(m_shared->lock);
    // A client that keeps its connection open must not hold the job: its reads and writes end now.
    for (int fd : m_shared->open)
        ::shutdown(fd, SHUT_RDWR);
    m_shared->changed.wait(lock, [&] { return m_shared->open.empty(); });
}

PrintServer::~PrintServer()
{
    stop();
}

// The first note's sheet in CSS pixels sets the viewport, and the paper in inches at 96 per inch:
// a 960 by 1440 sheet gives 10 by 15 inches.
Result<void> start_print_job(uint64_t job, const fs::path& bundle, const fs::path& exe, std::string job_document,
    const PrintJobFacts& facts, PrintOutput output, bool stamp, RoadStages::Ms prepared)
{
    PrintJobRequest request;
    request.job = job;
    request.exe = exe;
    request.stamp = stamp;
    request.stamp_ids = facts.stamp_ids;
    request.output = std::move(output);
    if (facts.first_sheet) {
        request.viewport = facts.first_sheet;
        request.paper = { facts.first_sheet->first / 96, facts.first_sheet->second / 96 };
    }
    StageClock clock;
    // The site's token is passed empty, and start fills it in.
    auto server = TRY(PrintServer::start(PrintSite { bundle, std::move(job_document), {}, facts.media_keys }));
    request.page_address = server->base_address() + "print.html";
    RoadStages::Ms serve = clock.lap();
    Result<void> printed = print_job(request);
    // This lap is discarded, so finish measures only the browser's keeping or shutdown and the
    // server's stop.
    clock.lap();
    // The browser is kept for later jobs only after a success. After a failure it is shut down.
    if (printed && request.browser)
        keep_print_browser(*request.browser, exe);
    else if (request.browser)
        shutdown_print_browser(*request.browser);
    server->stop();
    request.stages.prepare = prepared;
    request.stages.serve = serve;
    request.stages.finish = clock.lap();
    record_road_stages(request.stages);
    // A failure while this job's id is the cancelled one is reported as a cancellation. Job 0
    // never matches, so its failures are returned unchanged.
    if (!printed && job != 0 && export_jobs().cancelled_job.load() == job)
        return Error("export cancelled");
    return printed;
}

} // namespace tn::render_export
