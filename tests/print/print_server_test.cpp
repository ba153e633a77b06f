// The print job's local server: who it answers, what it serves, and ranges.

#include "print_fixture.h"
#include "src/http/http_client.h"
#include "src/render_export/print_server.h"

namespace tn::render_export::testing {
namespace {

TEST(PrintServer, AnswersOnlyLoopbackPagesAndServesTheBundleAndTheJob)
{
    tn::testing::TempFolder folder;
    fs::path bundle = folder / "bundle";
    write_file(bundle / "print.html", "<p>page</p>");
    write_file(bundle / "assets" / "page.js", "run()");
    write_file(folder / "secret.txt", "outside");
    fs::create_symlink(folder / "secret.txt", bundle / "out.txt");

    struct Case {
        std::string head;
        std::string status;
        std::string body;
    };
    const std::string host = "\r\nHost: 127.0.0.1:1";
    for (const Case& c : std::initializer_list<Case> {
             { "GET /job.json HTTP/1.1\r\nHost: localhost:4000", "403 Forbidden", "" },
             { "GET /job.json HTTP/1.1\r\nHost: [::1]:4000", "403 Forbidden", "" },
             { "GET /job.json HTTP/1.1", "403 Forbidden", "" },
             { "OPTIONS /anything HTTP/1.1" + host, "204 No Content", "" },
             { "GET /job.json?x=1 HTTP/1.1" + host, "200 OK", "{\"job\":1}" },
             { "GET / HTTP/1.1" + host, "200 OK", "<p>page</p>" },
             { "HEAD /print.html HTTP/1.1" + host, "200 OK", "<p>page</p>" },
             { "GET /assets/page.js HTTP/1.1" + host, "200 OK", "run()" },
             { "GET /../secret.txt HTTP/1.1" + host, "404 Not Found", "" },
             { "GET /out.txt HTTP/1.1" + host, "404 Not Found", "" },
             { "GET /media/abc%2Fdef.png HTTP/1.1" + host, "404 Not Found", "" },
         }) {
        auto answer = answer_print_request(c.head, bundle, "{\"job\":1}");
        ASSERT_TRUE(answer) << c.head;
        EXPECT_EQ(answer->status, c.status) << c.head;
        EXPECT_EQ(answer->body, c.body) << c.head;
    }
    auto job = answer_print_request("GET /job.json HTTP/1.1" + host, bundle, "{}");
    EXPECT_EQ(job->headers,
        (decltype(job->headers) { { "Content-Type", "application/json" }, { "Cache-Control", "no-store" } }));
    EXPECT_EQ(mime_type_for("a/b.woff2"), "font/woff2");
    EXPECT_EQ(mime_type_for("a/b.JS"), "application/octet-stream");
}

TEST(PrintServer, ByteRanges)
{
    struct Case {
        const char* value;
        uint64_t size;
        std::optional<std::pair<uint64_t, uint64_t>> range;
    };
    using R = std::pair<uint64_t, uint64_t>;
    for (const Case& c :
        std::initializer_list<Case> { { "bytes=0-0", 10, R { 0, 0 } }, { "bytes=5-100", 10, R { 5, 9 } },
            { "bytes=10-", 10, std::nullopt }, { "Bytes=0-1", 10, std::nullopt }, { "bytes=-500", 1000, R { 0, 500 } },
            { " bytes=+2-+3 ", 10, R { 2, 3 } }, { "bytes=0-1,3-4", 10, std::nullopt }, { "bytes=0-", 0, std::nullopt },
            { "bytes=4-2", 10, std::nullopt } })
        EXPECT_EQ(parse_byte_range(c.value, c.size), c.range) << c.value;
}

TEST(PrintServer, ServesOverTheLoopbackWithCurl)
{
    tn::testing::TempFolder folder;
    write_file(folder / "print.html", "<p>page</p>");
    auto server = PrintServer::start(folder.path(), "{}");
    ASSERT_TRUE(server) << server.error().text();
    auto get = [&](const std::string& path, std::vector<std::pair<std::string, std::string>> headers = {}) {
        http::HttpGet request;
        request.url = "http://127.0.0.1:" + std::to_string((*server)->port()) + path;
        request.headers = std::move(headers);
        auto outcome = http::curl_http_client()->get(request);
        return std::get<http::HttpReply>(outcome);
    };
    EXPECT_EQ(get("/print.html").body, "<p>page</p>");
    EXPECT_EQ(get("/job.json", { { "Host", "localhost:" + std::to_string((*server)->port()) } }).status, 403);
    EXPECT_EQ(get("/job.json", { { "Host", "127.0.0.1:1" } }).status, 200);
    (*server)->stop();
}

} // namespace
} // namespace tn::render_export::testing
