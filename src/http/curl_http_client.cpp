/*
 * Performs each HttpGet as one blocking libcurl transfer and turns the result into an HttpReply or
 * an HttpFailure. get() sets up a fresh easy handle from the request, write_body collects or
 * forwards the body through a Sink, and failure_of sorts curl's error codes. It uses whether a
 * non-redirect status arrived to tell an interrupted answer from one that never came. A body cut
 * at max_bytes stops the transfer with a short write, and get() accepts that one write error as
 * success.
 */
#include "src/http/http_client.h"

#include "src/platform/installed.h"

#include <curl/curl.h>
#include <mutex>

namespace tn::http {

namespace {

// Per-transfer state handed to write_body through CURLOPT_WRITEDATA; it lives on get()'s stack for
// the whole curl_easy_perform call.
struct Sink {
    std::string body;
    const std::function<bool(std::string_view)>* on_body = nullptr;
    size_t max_bytes = 0;
    // Set when the body reached max_bytes, so that the CURLE_WRITE_ERROR that follows reads as a
    // finished reply.
    bool capped = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    size_t bytes = size * count;
    // With a streaming callback set, max_bytes is not applied and nothing is kept; a false answer
    // returns 0, curl aborts with CURLE_WRITE_ERROR, and since capped stays false, get() reports
    // Network.
    if (sink->on_body && *sink->on_body)
        return (*sink->on_body)(std::string_view(data, bytes)) ? bytes : 0;
    // Example: with a cap of 10, 6 bytes kept and an 8-byte chunk, room is 4: four bytes are kept
    // and 0 is returned, which aborts the transfer.
    size_t room = sink->max_bytes - sink->body.size();
    if (bytes >= room) {
        // Enough has arrived: keep what fits and stop the transfer.
        sink->body.append(data, room);
        sink->capped = true;
        // A chunk that fills the cap exactly lets the transfer go on; the next chunk then finds
        // room 0 and stops it.
        return bytes == room ? bytes : 0;
    }
    sink->body.append(data, bytes);
    return bytes;
}

// answer_began separates a body cut off after the status arrived (Interrupted) from a failure
// before any answer (Network); codes not listed are Network either way.
HttpFailure failure_of(CURLcode code, bool answer_began)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpFailure::Dns;
    case CURLE_COULDNT_CONNECT:
        return HttpFailure::Connect;
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpFailure::TooManyRedirects;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2_STREAM:
        return answer_began ? HttpFailure::Interrupted : HttpFailure::Network;
    default:
        return HttpFailure::Network;
    }
}

class CurlHttpClient final : public HttpClient {
public:
    HttpOutcome get(const HttpGet& request) override
    {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl)
            return HttpFailure::Network;
        CURL* handle = curl.get();
        Sink sink;
        // Zero means no cap, so the limit becomes the largest size_t.
        sink.max_bytes = request.max_bytes ? request.max_bytes : static_cast<size_t>(-1);
        sink.on_body = &request.on_body;
        curl_slist* headers = nullptr;
        for (const auto& [name, value] : request.headers)
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
        // curl keeps the pointer, so the list has to stay alive until curl_easy_perform returns;
        // it is freed when get() returns.
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(headers, curl_slist_free_all);

        curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        // With max_redirects 0, a redirect answer comes back as the reply, with its target in
        // reply.location.
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.max_redirects > 0 ? 1L : 0L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects));
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        if (!request.method.empty())
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.time_limit.count()));
        if (request.connect_limit.count() > 0)
            curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_limit.count()));
        if (request.stall.count() > 0) {
            curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1024L);
            curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall.count()));
        }
        if (!request.user_agent.empty())
            curl_easy_setopt(handle, CURLOPT_USERAGENT, request.user_agent.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write_body);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);

        CURLcode code = curl_easy_perform(handle);
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        // A write error with capped set is the deliberate stop at max_bytes, so the partial body
        // becomes a normal reply.
        if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && sink.capped))
            return failure_of(code, status != 0 && (status < 300 || status >= 400)); // a refused redirect is no answer

        HttpReply reply;
        reply.status = status;
        reply.body = std::move(sink.body);
        char* location = nullptr;
        // Filled only when the final answer is a redirect that was not followed; otherwise
        // location stays empty.
        if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            reply.location = location;
        return reply;
    }
};

} // namespace

std::shared_ptr<HttpClient> curl_http_client()
{
    static const std::shared_ptr<HttpClient> instance = std::make_shared<CurlHttpClient>();
    return instance;
}

std::shared_ptr<HttpClient> http_client()
{
    // A client installed through platform::Installed takes precedence over the shared libcurl one.
    if (auto installed = platform::Installed<HttpClient>::get())
        return installed;
    return curl_http_client();
}

} // namespace tn::http
