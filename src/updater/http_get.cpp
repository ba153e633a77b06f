/*
 * Performs one GET with libcurl and returns its status and body, or an error that names the
 * address. curl's global setup runs once per process. After that, each call makes its own easy
 * handle, sends curl's write callback into a local Sink, and applies the connect, total, stall and
 * size limits. After the transfer, an oversized body is reported before any curl error, because
 * curl sees the size cap only as a write failure.
 */
#include "src/updater/http_get.h"

#include "config/app_context.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace tn::updater {

namespace {

// Holds the body of one transfer. too_large records that write_body refused data, so http_get can
// tell the size cap apart from other write errors.
struct Sink {
    std::string body;
    size_t max_bytes = 0;
    bool too_large = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    size_t bytes = size * count;
    // A max_bytes of zero means no cap. For example, with max_bytes 1000 and 900 bytes already
    // held, a 200-byte chunk makes 1100 > 1000, so none of that chunk is kept.
    if (sink->max_bytes && sink->body.size() + bytes > sink->max_bytes) {
        sink->too_large = true;
        return 0; // makes curl stop with a write error
    }
    sink->body.append(data, bytes);
    return bytes;
}

void global_init()
{
    static std::once_flag once;
    // call_once runs curl_global_init a single time, even when several threads call http_get first
    // at the same moment.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

std::string status_error(const std::string& url, long status)
{
    return url + ": status code " + std::to_string(status);
}

Result<HttpAnswer> http_get(const std::string& url, const HttpLimits& limits)
{
    global_init();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return Error("The HTTP client could not start.");

    Sink sink;
    sink.max_bytes = limits.max_bytes;
    char failure[CURL_ERROR_SIZE] = {};
    std::string agent = "Tessarine/" + std::string(config::kAppVersion);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    // NOSIGNAL keeps curl from using signals for its timeouts, so transfers can run on threads
    // other than the main one.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    if (limits.total.count() > 0)
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1024L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, failure);

    CURLcode code = curl_easy_perform(handle);
    if (sink.too_large)
        return Error(url + ": the answer is larger than " + std::to_string(limits.max_bytes) + " bytes");
    if (code != CURLE_OK)
        return Error(url + ": " + (failure[0] ? std::string(failure) : std::string(curl_easy_strerror(code))));

    HttpAnswer answer;
    // The status is read only after a successful perform, so a 404 or 500 comes back as an answer
    // and not as an error.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = std::move(sink.body);
    return answer;
}

} // namespace tn::updater
