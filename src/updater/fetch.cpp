#include "src/updater/fetch.h"

#include "config/app_context.h"
#include "src/http/http_client.h"
#include "src/http/url.h"

#include <variant>

namespace tn::updater {

namespace {

constexpr int kMaxRedirects = 5;

Result<std::string> checked_address(std::string_view url, const FetchLimits& limits, const char* base = nullptr)
{
    auto parsed = http::parse_url(url, base);
    if (!parsed)
        return Error("The update address is not valid: " + std::string(url));
    bool loopback = limits.allow_loopback_http && parsed->scheme == "http" && parsed->host == "127.0.0.1";
    if (parsed->scheme != "https" && !loopback)
        return Error("Updates are only fetched over https; refused " + parsed->normal);
    return parsed->normal;
}

std::string failure_text(http::HttpFailure failure)
{
    switch (failure) {
    case http::HttpFailure::Dns:
        return "the host name could not be resolved";
    case http::HttpFailure::Connect:
        return "no connection could be made";
    case http::HttpFailure::TooManyRedirects:
        return "too many redirects";
    case http::HttpFailure::Interrupted:
        return "the transfer was interrupted";
    case http::HttpFailure::Network:
        break;
    }
    return "the request failed or took too long";
}

} // namespace

std::string status_error(const std::string& url, long status)
{
    return url + ": status code " + std::to_string(status);
}

Result<FetchAnswer> fetch(const std::string& first, const FetchLimits& limits)
{
    std::string url = TRY(checked_address(first, limits));
    auto deadline = std::chrono::steady_clock::now() + limits.total;
    for (int hop = 0;; ++hop) {
        http::HttpGet request;
        request.url = url;
        request.user_agent = "Tessarine/" + std::string(config::kAppVersion);
        request.connect_limit = limits.connect;
        request.stall = limits.stall;
        // One byte more than allowed tells an oversized answer from a full one.
        request.max_bytes = limits.max_bytes ? limits.max_bytes + 1 : 0;
        request.time_limit = std::chrono::milliseconds(0);
        if (limits.total.count() > 0) {
            // The hops share one time limit.
            request.time_limit
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (request.time_limit.count() <= 0)
                return Error(url + ": " + failure_text(http::HttpFailure::Network));
            // The connect limit never exceeds what is left of the total.
            request.connect_limit = std::min(request.connect_limit, request.time_limit);
        }
        http::HttpOutcome outcome = http::http_client()->get(request);
        if (const auto* failure = std::get_if<http::HttpFailure>(&outcome))
            return Error(url + ": " + failure_text(*failure));
        http::HttpReply& reply = std::get<http::HttpReply>(outcome);
        // A 3xx reply without a Location is returned as an ordinary answer.
        bool redirect = reply.status >= 300 && reply.status < 400 && !reply.location.empty();
        if (!redirect) {
            if (limits.max_bytes && reply.body.size() > limits.max_bytes)
                return Error(url + ": the answer is larger than " + std::to_string(limits.max_bytes) + " bytes");
            return FetchAnswer { reply.status, std::move(reply.body) };
        }
        // hop counts the redirects already followed, so five are followed and a sixth fails.
        if (hop == kMaxRedirects)
            return Error(url + ": " + failure_text(http::HttpFailure::TooManyRedirects));
        // A relative Location is resolved against the current address, which is passed as the
        // base.
        auto next = checked_address(reply.location, limits, url.c_str());
        if (next.is_error())
            return Error("The update server redirected to an address that is not https: " + reply.location);
        url = next.release_value();
    }
}

} // namespace tn::updater
