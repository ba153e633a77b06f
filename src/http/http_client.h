#pragma once

// The backend's one HTTP client: every outside request (GIF search and
// fetch, updates) is one GET through it, with its own limits and redirect
// rule. Production uses libcurl; tests install a fake (see
// src/platform/installed.h) or point it at a server on 127.0.0.1.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tn::http {

struct HttpGet {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // The whole exchange: connecting, sending, waiting and reading; zero
    // for none (a large download that keeps moving).
    std::chrono::milliseconds time_limit { 12000 };
    // Connecting alone; zero leaves curl's own limit.
    std::chrono::milliseconds connect_limit { 0 };
    // A transfer slower than 1 KiB/s for this long is given up; zero: never.
    std::chrono::seconds stall { 0 };
    // Sent as User-Agent when not empty.
    std::string user_agent;
    // At most this many body bytes are read; the rest is not fetched.
    size_t max_bytes = 0;
    // Redirects followed by the client, over https only; 0 answers the
    // redirect itself (with its Location) so the caller can check each hop.
    int max_redirects = 0;
    // Another method than GET ("PUT" for endpoints that want it); no body is sent.
    std::string method;
    // When set, the body goes here a piece at a time instead of into the
    // reply; answering false stops the transfer (a Network failure).
    std::function<bool(std::string_view)> on_body;
};

struct HttpReply {
    long status = 0;
    std::string body;
    std::string location; // of a redirect answer, as sent
};

enum class HttpFailure {
    Dns, // the host name could not be resolved
    Connect, // no connection could be made
    TooManyRedirects, // more than max_redirects
    Network, // anything else before an answer arrived
    Interrupted, // the answer began but its body could not be read
};

using HttpOutcome = std::variant<HttpReply, HttpFailure>;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual HttpOutcome get(const HttpGet& request) = 0;
};

// The installed client, else the libcurl one.
std::shared_ptr<HttpClient> http_client();
std::shared_ptr<HttpClient> curl_http_client();

} // namespace tn::http
