#pragma once

// One HTTP GET, as GIF search and fetch need it. Production uses libcurl;
// tests install a fake (see src/platform/installed.h).

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tn::gif {

struct HttpGet {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // The whole exchange: connecting, sending, waiting and reading.
    std::chrono::milliseconds time_limit { 12000 };
    // At most this many body bytes are read; the rest is not fetched.
    size_t max_bytes = 0;
    // Redirects followed by the client, over https only; 0 answers the
    // redirect itself (with its Location) so the caller can check each hop.
    int max_redirects = 0;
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

} // namespace tn::gif
