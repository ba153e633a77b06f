// The print job's local server: who it answers, what it serves, and ranges.

#include "print_fixture.h"
#include "src/http/http_client.h"
#include "src/media/media_registry.h"
#include "src/render_export/print_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tn::render_export::testing {
namespace {

TEST(PrintServer, AnswersOnlyLoopbackPagesUnderTheTokenAndServesTheBundleAndTheJob)
{
    tn::testing::TempFolder folder;
    fs::path bundle = folder / "bundle";
    write_file(bundle / "print.html", "<p>page</p>");
    write_file(bundle / "assets" / "page.js", "run()");
    write_file(folder / "secret.txt", "outside");
    // A link inside the bundle that points at a file outside it; the out.txt case expects 404, so
    // a link leading out of the bundle is not served.
    fs::create_symlink(folder / "secret.txt", bundle / "out.txt");
    // Thirty-two lowercase hex characters, the same shape random_print_token is tested to give
    // below.
    const std::string token = "0123456789abcdef0123456789abcdef";
    // Fields in order: the bundle folder, the job's JSON text, the token, and the media keys the
    // job may serve (none here, so every media path is refused).
    PrintSite site { bundle, "{\"job\":1}", token, {} };

    struct Case {
        std::string head;
        std::string status;
        std::string body;
    };
    const std::string host = "\r\nHost: 127.0.0.1:1";
    // Prefix of a slash plus the token; a served path is this followed by a slash and a name.
    const std::string t = "/" + token;
    // The tokened cases show that a query string is ignored, "/" gives print.html, HEAD still
    // yields the body from this function, OPTIONS answers 204 with no content, and "..", a link
    // out of the bundle or an encoded slash in a media name all get 404.
    for (const Case& c : std::initializer_list<Case> {
             { "GET " + t + "/job.json HTTP/1.1\r\nHost: localhost:4000", "403 Forbidden", "" },
             { "GET " + t + "/job.json HTTP/1.1\r\nHost: [::1]:4000", "403 Forbidden", "" },
             { "GET " + t + "/job.json HTTP/1.1", "403 Forbidden", "" },
             { "OPTIONS " + t + "/anything HTTP/1.1" + host, "204 No Content", "" },
             { "GET " + t + "/job.json?x=1 HTTP/1.1" + host, "200 OK", "{\"job\":1}" },
             { "GET " + t + "/ HTTP/1.1" + host, "200 OK", "<p>page</p>" },
             { "HEAD " + t + "/print.html HTTP/1.1" + host, "200 OK", "<p>page</p>" },
             { "GET " + t + "/assets/page.js HTTP/1.1" + host, "200 OK", "run()" },
             { "GET " + t + "/../secret.txt HTTP/1.1" + host, "404 Not Found", "" },
             { "GET " + t + "/out.txt HTTP/1.1" + host, "404 Not Found", "" },
             { "GET " + t + "/media/abc%2Fdef.png HTTP/1.1" + host, "404 Not Found", "" },
             // Without the token, with another one, or with only a part of it: nothing at all.
             { "GET /job.json HTTP/1.1" + host, "404 Not Found", "" },
             { "GET / HTTP/1.1" + host, "404 Not Found", "" },
             { "GET /print.html HTTP/1.1" + host, "404 Not Found", "" },
             { "OPTIONS /anything HTTP/1.1" + host, "404 Not Found", "" },
             { "GET " + t + " HTTP/1.1" + host, "404 Not Found", "" },
             { "GET " + t.substr(0, 20) + "/job.json HTTP/1.1" + host, "404 Not Found", "" },
             { "GET /ffffffffffffffffffffffffffffffff/job.json HTTP/1.1" + host, "404 Not Found", "" },
             { "GET /x" + t + "/job.json HTTP/1.1" + host, "404 Not Found", "" },
         }) {
        // ASSERT because every head, even a refused one, must get an answer; the head is printed
        // to name the failing case.
        auto answer = answer_print_request(c.head, site);
        ASSERT_TRUE(answer) << c.head;
        EXPECT_EQ(answer->status, c.status) << c.head;
        EXPECT_EQ(answer->body, c.body) << c.head;
    }
    // The header list is compared whole, so an extra header or another order fails: the job is
    // JSON and must not be cached.
    auto job = answer_print_request("GET " + t + "/job.json HTTP/1.1" + host, site);
    EXPECT_EQ(job->headers,
        (decltype(job->headers) { { "Content-Type", "application/json" }, { "Cache-Control", "no-store" } }));
    // A site without a token serves nothing.
    site.token.clear();
    // With an empty token the prefix shrinks to a single slash, so "//job.json" is what a
    // tokenless path would look like; it still gets 404.
    EXPECT_EQ(answer_print_request("GET //job.json HTTP/1.1" + host, site)->status, "404 Not Found");
    // Extensions are looked up as written: ".woff2" is known, but upper-case ".JS" falls back to
    // application/octet-stream.
    EXPECT_EQ(mime_type_for("a/b.woff2"), "font/woff2");
    EXPECT_EQ(mime_type_for("a/b.JS"), "application/octet-stream");
}

// Fifty draws, each exactly 32 lowercase hex characters; a failed draw prints its error.
TEST(PrintServer, TokensAreFreshAndLongEnough)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        auto token = random_print_token();
        ASSERT_TRUE(token) << token.error().text();
        EXPECT_EQ(token->size(), 32u);
        EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(*token);
    }
    // The set holds only distinct tokens, so 50 entries means no draw repeated another.
    EXPECT_EQ(seen.size(), 50u);
}

// parse_byte_range takes a Range header value and the file size and gives the inclusive first and
// last byte, or nothing when refused. An end past the file is cut to the last byte (5-100 of a
// 10-byte file gives 5 to 9), while a start at or past the size, an empty file, a reversed pair,
// several ranges, or "Bytes" in another case are refused; blanks around the value and plus signs
// on the numbers are accepted.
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

// The media store holds two notes' pictures; the job shows only its own.
class PrintServerMedia : public ::testing::Test {
protected:
    // Runs before each test: writes the page, stores two pictures, and starts a live server whose
    // site lists only the first picture's key and passes an empty token; the tests read the
    // tokened prefix back from base_address.
    void SetUp() override
    {
        write_file(m_folder / "bundle" / "print.html", "<p>page</p>");
        // Content unique to this run keeps the process-wide registry's memory out of the way.
        std::string stamp = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        m_own_bytes = "own picture " + stamp;
        // Both pictures go into the same process-wide store; only m_own is handed to the site
        // below.
        auto own = media::store_media_bytes(m_own_bytes, "bin");
        auto other = media::store_media_bytes("another note's picture " + stamp, "bin");
        ASSERT_TRUE(own && other);
        m_own = own->key;
        m_other = other->key;
        auto server = PrintServer::start(PrintSite { m_folder / "bundle", "{\"job\":1}", {}, { m_own } });
        ASSERT_TRUE(server) << server.error().text();
        m_server = server.release_value();
    }
    // Drops the first six characters of a stored key; what remains is the name used after media/
    // in a URL.
    static std::string name_of(const std::string& key) { return key.substr(6); }

    tn::testing::TempFolder m_folder;
    // Points LOCALAPPDATA into the temporary folder while the fixture lives; it must be declared
    // after m_folder because members are built in declaration order and its initializer uses
    // m_folder.
    tn::testing::ScopedEnv m_local { "LOCALAPPDATA", (m_folder / "la").string() };
    std::string m_own;
    std::string m_own_bytes;
    std::string m_other;
    std::unique_ptr<PrintServer> m_server;
};

TEST_F(PrintServerMedia, ServesOverTheLoopbackOnlyUnderTheTokenAndOnlyTheJobsMedia)
{
    // A real HTTP request through curl to the server's loopback port; std::get throws if the
    // client returns anything other than a reply, which fails the test.
    auto get = [&](const std::string& path, std::vector<std::pair<std::string, std::string>> headers = {}) {
        http::HttpGet request;
        request.url = "http://127.0.0.1:" + std::to_string(m_server->port()) + path;
        request.headers = std::move(headers);
        auto outcome = http::curl_http_client()->get(request);
        return std::get<http::HttpReply>(outcome);
    };
    std::string base = m_server->base_address();
    std::string tokened = base.substr(base.find('/', 7));
    EXPECT_EQ(get(tokened + "print.html").body, "<p>page</p>");
    EXPECT_EQ(get(tokened + "job.json", { { "Host", "localhost:" + std::to_string(m_server->port()) } }).status, 403);
    EXPECT_EQ(get(tokened + "job.json", { { "Host", "127.0.0.1:1" } }).status, 200);
    EXPECT_EQ(get(tokened + "media/" + name_of(m_own)).body, m_own_bytes);
    // The other note's picture exists in the store but is not in this site's key list, so it is
    // 404 even under the token.
    EXPECT_EQ(get(tokened + "media/" + name_of(m_other)).status, 404);
    EXPECT_EQ(get("/job.json").status, 404);
    EXPECT_EQ(get("/media/" + name_of(m_own)).status, 404);
    m_server->stop();
}

TEST_F(PrintServerMedia, ASecondUserOfTheComputerGetsNothingWithoutTheToken)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing to another user needs root";
    // curl run as nobody, a local account that is not the owner of the job.
    auto as_nobody = [&](const std::string& path) {
        // Runs curl as uid and gid 65534 with no extra groups; curl sends the body to /dev/null
        // and prints only the status code, which is what gets compared.
        return run_tool("setpriv",
            { "--reuid=65534", "--regid=65534", "--clear-groups", "curl", "-s", "-o", "/dev/null", "-w", "%{http_code}",
                "http://127.0.0.1:" + std::to_string(m_server->port()) + path });
    };
    std::string base = m_server->base_address();
    std::string tokened = base.substr(base.find('/', 7));
    EXPECT_EQ(as_nobody("/job.json"), "404");
    EXPECT_EQ(as_nobody("/print.html"), "404");
    EXPECT_EQ(as_nobody("/media/" + name_of(m_own)), "404");
    EXPECT_EQ(as_nobody("/media/" + name_of(m_other)), "404");
    EXPECT_EQ(as_nobody(tokened + "media/" + name_of(m_other)), "404");
    // The check is the token, not the user: with it the job's own medium comes.
    EXPECT_EQ(as_nobody(tokened + "media/" + name_of(m_own)), "200");
}

// Fills every connection slot with raw TCP connections that never send a byte, then shows that a
// further request gets no reply, that freeing one slot lets it through, and that stop() returns
// quickly with the rest still open.
TEST_F(PrintServerMedia, ConnectionsBeyondTheCapWaitAndStopCutsTheOpenOnes)
{
    // Clients that connect and send nothing hold every slot.
    std::vector<UniqueFd> idle;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Address and port in network byte order, as connect expects.
    address.sin_port = htons(m_server->port());
    for (int i = 0; i < kMaxPrintConnections; ++i) {
        UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        idle.push_back(std::move(fd));
    }
    std::string base = m_server->base_address();
    http::HttpGet request;
    request.url = base + "print.html";
    // Short limit: a request past the cap is expected to wait until curl gives up, not to be
    // refused with a reply.
    request.time_limit = std::chrono::milliseconds(1500);
    auto waiting = http::curl_http_client()->get(request);
    EXPECT_FALSE(std::holds_alternative<http::HttpReply>(waiting)) << "a request past the cap was served";
    // One slot frees: the next request is served.
    ::shutdown(idle.back().get(), SHUT_WR);
    idle.pop_back();
    // A longer limit, so the freed slot has time to be taken up.
    request.time_limit = std::chrono::milliseconds(10000);
    auto served = http::curl_http_client()->get(request);
    ASSERT_TRUE(std::holds_alternative<http::HttpReply>(served));
    EXPECT_EQ(std::get<http::HttpReply>(served).body, "<p>page</p>");
    // stop() ends with clients still connected, well before their 15 s read limit.
    auto started = std::chrono::steady_clock::now();
    m_server->stop();
    // kMaxPrintConnections minus one idle clients are still connected here; the 3 s bound is far
    // below their read limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

} // namespace
} // namespace tn::render_export::testing
