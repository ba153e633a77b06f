#include "src/gif/gif.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace tn;
using namespace tn::gif;

namespace {

// A one-thread HTTP server on 127.0.0.1 that answers every request with the
// same raw text and remembers what it was asked.
class LocalServer {
public:
    explicit LocalServer(std::string answer)
        : m_answer(std::move(answer))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_socket, 8);
        m_thread = std::thread([this] { serve(); });
    }
    ~LocalServer()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string last_request()
    {
        std::scoped_lock lock(m_mutex);
        return m_request;
    }

private:
    void serve()
    {
        while (true) {
            int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            {
                std::scoped_lock lock(m_mutex);
                m_request = request;
            }
            size_t sent = 0;
            while (sent < m_answer.size()) {
                ssize_t n = ::send(client, m_answer.data() + sent, m_answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            ::close(client);
        }
    }

    std::string m_answer;
    int m_socket = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_request;
};

std::string http_answer(const std::string& status, const std::string& body, const std::string& extra = "")
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra
        + "Connection: close\r\n\r\n" + body;
}

} // namespace

TEST(GifCurl, SearchAgainstALocalService)
{
    LocalServer server(
        http_answer("200 OK", R"({"data":[{"url":"https://media.giphy.com/a.gif","id":"a","width":3,"height":4}]})",
            "Content-Type: application/json\r\n"));
    config::GifService service { server.origin(), { "giphy.com" } };
    auto results = gif_search("cats & dogs", service, *curl_http_client());
    ASSERT_TRUE(results) << results.error().text();
    ASSERT_EQ(results->size(), 1u);
    EXPECT_EQ(app::write_answer(*results),
        R"([{"id":"a","preview":"https://media.giphy.com/a.gif","url":"https://media.giphy.com/a.gif","w":3,"h":4}])");
    std::string request = server.last_request();
    EXPECT_TRUE(request.starts_with("GET /api/v1/gifs/search?q=cats+%26+dogs&page=1&limit=24 HTTP/1.1\r\n")) << request;
    EXPECT_NE(request.find("\r\nUser-Agent: tessarine\r\n"), std::string::npos) << request;
}

TEST(GifCurl, StatusAndTransportFailures)
{
    LocalServer quota(http_answer("429 Too Many Requests", R"({"error":"  quota exceeded "})"));
    EXPECT_EQ(gif_search("x", { quota.origin(), {} }, *curl_http_client()).error().text(),
        "GIF search failed (429: quota exceeded).");

    // Search follows redirects over https only.
    LocalServer plain_redirect(http_answer("302 Found", "", "Location: http://127.0.0.1:9/\r\n"));
    EXPECT_EQ(gif_search("x", { plain_redirect.origin(), {} }, *curl_http_client()).error().text(),
        "Couldn't reach GIF search (network error).");

    std::string closed_origin;
    {
        LocalServer gone("");
        closed_origin = gone.origin();
    }
    EXPECT_EQ(gif_search("x", { closed_origin, {} }, *curl_http_client()).error().text(),
        "Couldn't reach GIF search (connection failed).");
}

TEST(GifCurl, BodiesAreBoundedAndCutOffBodiesReported)
{
    LocalServer big(http_answer("200 OK", std::string(100000, 'g')));
    HttpGet capped;
    capped.url = big.origin() + "/a.gif";
    capped.max_bytes = 1000;
    HttpOutcome outcome = curl_http_client()->get(capped);
    ASSERT_TRUE(std::holds_alternative<HttpReply>(outcome));
    EXPECT_EQ(std::get<HttpReply>(outcome).body.size(), 1000u);

    LocalServer cut("HTTP/1.1 200 OK\r\nContent-Length: 500\r\nConnection: close\r\n\r\nGIF89a only part");
    HttpGet whole;
    whole.url = cut.origin() + "/a.gif";
    whole.max_bytes = 1000;
    outcome = curl_http_client()->get(whole);
    ASSERT_TRUE(std::holds_alternative<HttpFailure>(outcome));
    EXPECT_EQ(std::get<HttpFailure>(outcome), HttpFailure::Interrupted);

    LocalServer redirect(http_answer("302 Found", "", "Location: /next.gif\r\n"));
    HttpGet hop;
    hop.url = redirect.origin() + "/a.gif";
    outcome = curl_http_client()->get(hop);
    ASSERT_TRUE(std::holds_alternative<HttpReply>(outcome));
    EXPECT_EQ(std::get<HttpReply>(outcome).status, 302);
    EXPECT_EQ(std::get<HttpReply>(outcome).location, redirect.origin() + "/next.gif");
}
