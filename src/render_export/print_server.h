#pragma once

// The local print server of one print job: plain HTTP/1.1 on 127.0.0.1 at a
// port of the system's choosing, answering only the print page's needs (the
// bundle's files, /job.json and the notes' media with byte ranges), and
// start_print_job, which runs one job with it.

#include "records/result.h"
#include "src/render_export/print_job.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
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

// The answer to one request whose head (request line and headers, without
// the blank line) is `head`. Nothing when the connection is to be closed
// without an answer (a bundle file that cannot be read).
std::optional<HttpAnswer> answer_print_request(
    std::string_view head, const std::filesystem::path& bundle, const std::string& job_document);

// An inclusive byte range of a resource of `size` bytes, or nothing.
std::optional<std::pair<uint64_t, uint64_t>> parse_byte_range(std::string_view value, uint64_t size);

std::string mime_type_for(const std::filesystem::path& path);

// A listening server for one job until stop() or destruction.
class PrintServer {
public:
    static Result<std::unique_ptr<PrintServer>> start(std::filesystem::path bundle, std::string job_document);
    ~PrintServer();
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    uint16_t port() const { return m_port; }
    void stop();

private:
    PrintServer() = default;
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<std::thread> m_thread;
    uint16_t m_port = 0;
};

struct PrintJobFacts {
    std::vector<std::string> stamp_ids;
    // The first note's sheet in CSS pixels; nothing for a job without notes.
    std::optional<std::pair<double, double>> first_sheet;
};

// Serves the job document, runs print_job against it, keeps the browser
// after success and stops it after a failure; a cancelled job's failure is
// "export cancelled".
Result<void> start_print_job(uint64_t job, const std::filesystem::path& bundle, const std::filesystem::path& exe,
    std::string job_document, const PrintJobFacts& facts, PrintOutput output, bool stamp);

} // namespace tn::render_export
