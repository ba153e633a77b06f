#pragma once

// The local print server of one print job: plain HTTP/1.1 on 127.0.0.1 at a
// port of the system's choosing, answering only the print page's needs (the
// bundle's files, job.json and the job's own media with byte ranges), and
// start_print_job, which runs one job with it. Any local process can reach
// the port, so every address carries the job's random token as its first
// path segment, and a request without it is answered 404.

#include "records/result.h"
#include "src/render_export/print_job.h"
#include "src/render_export/road_stages.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tn::render_export {

struct HttpAnswer {
    std::string status;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// What one job's server serves, and to whom: the request path must begin
// with "/" + token + "/".
struct PrintSite {
    std::filesystem::path bundle;
    std::string job_document;
    std::string token;
    std::set<std::string> media_keys; // "media/<name>" of the job's notes
};

// The answer to one request whose head (request line and headers, without
// the blank line) is `head`. Nothing when the connection is to be closed
// without an answer (a bundle file that cannot be read).
std::optional<HttpAnswer> answer_print_request(std::string_view head, const PrintSite& site);

// 128 random bits from the system's generator, as 32 lower-case hex digits.
Result<std::string> random_print_token();

// Connections served at once; more wait in the listening queue.
inline constexpr int kMaxPrintConnections = 8;

// An inclusive byte range of a resource of `size` bytes, or nothing.
std::optional<std::pair<uint64_t, uint64_t>> parse_byte_range(std::string_view value, uint64_t size);

std::string mime_type_for(const std::filesystem::path& path);

// A listening server for one job until stop() or destruction. `site.token`
// is filled in with a fresh token.
class PrintServer {
public:
    static Result<std::unique_ptr<PrintServer>> start(PrintSite site);
    ~PrintServer();
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>/<token>/", where the job's addresses begin.
    std::string base_address() const;
    // Stops accepting, cuts the connections still open and waits for their threads.
    void stop();

private:
    PrintServer() = default;
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<std::thread> m_thread;
    uint16_t m_port = 0;
    std::string m_token;
};

struct PrintJobFacts {
    std::vector<std::string> stamp_ids;
    std::set<std::string> media_keys; // the only media the print server hands out
    // The first note's sheet in CSS pixels; nothing for a job without notes.
    std::optional<std::pair<double, double>> first_sheet;
};

// Serves the job document, runs print_job against it, keeps the browser
// after success and stops it after a failure; a cancelled job's failure is
// "export cancelled".
Result<void> start_print_job(uint64_t job, const std::filesystem::path& bundle, const std::filesystem::path& exe,
    std::string job_document, const PrintJobFacts& facts, PrintOutput output, bool stamp, RoadStages::Ms prepared = {});

} // namespace tn::render_export
