/*
 * Searches a GIF service and downloads a chosen GIF into the media store through the shared
 * HttpClient. The search builds a trending or search path, sends one GET, and turns transport
 * failures, error statuses and malformed JSON into one text for the user. It keeps only items
 * whose url passes validate_gif_link against the service's domains. The download validates the
 * link, then follows redirects itself hop by hop under one shared deadline and a size cap,
 * revalidating each hop, checks the bytes as GIF or WebP and stores them.
 */
#include "src/gif/gif.h"

#include "records/json/reader.h"
#include "records/text/ascii.h"
#include "src/http/url.h"
#include "src/media/media_registry.h"

#include <chrono>
#include <memory>

namespace tn::gif {

namespace {

using http::parse_url;

// A service message fit to show: 1 to 80 bytes once trimmed, no control
// characters (C0, DEL and the C1 range, which is C2 80..C2 9F in UTF-8).
std::optional<std::string> usable_message(const json::Value* error)
{
    if (!error || !error->is_string())
        return std::nullopt;
    std::string_view message = text::trim_ascii_space(error->as_string());
    // The 80 limit counts bytes after trimming, so a message of two-byte characters may hold at
    // most 40 of them.
    if (message.empty() || message.size() > 80)
        return std::nullopt;
    for (size_t i = 0; i < message.size(); ++i) {
        auto c = static_cast<unsigned char>(message[i]);
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
        // A C2 lead byte followed by 80..9F is the UTF-8 form of a C1 control; every other
        // multibyte character passes.
        if (c == 0xC2 && i + 1 < message.size() && static_cast<unsigned char>(message[i + 1]) >= 0x80
            && static_cast<unsigned char>(message[i + 1]) <= 0x9F)
            return std::nullopt;
    }
    return std::string(message);
}

// Dns, Connect and TooManyRedirects get their own words; Network and Interrupted share the generic
// text, and gif_search handles Interrupted before calling this.
std::string failure_text(HttpFailure failure)
{
    switch (failure) {
    case HttpFailure::Dns:
        return "DNS failed";
    case HttpFailure::Connect:
        return "connection failed";
    case HttpFailure::TooManyRedirects:
        return "too many redirects";
    case HttpFailure::Network:
    case HttpFailure::Interrupted:
        break;
    }
    return "network error";
}

// Width or height from JSON: a non-negative integer is cast to uint32_t, anything else (missing,
// negative, float, string) is 0.
uint32_t dimension(const json::Value* value)
{
    if (!value)
        return 0;
    if (value->kind() == json::Kind::Unsigned)
        return static_cast<uint32_t>(value->as_unsigned());
    if (value->kind() == json::Kind::Signed && value->as_signed() >= 0)
        return static_cast<uint32_t>(value->as_signed());
    return 0;
}

// Accepts only a string member that parses as an https URL, answered in its normal form.
std::optional<std::string> https_member(const json::Value* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return https_link(value->as_string());
}

} // namespace

// Form-style encoding byte by byte: "cat dog!" becomes "cat+dog%21".
std::string encode_query(std::string_view query)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : query) {
        auto byte = static_cast<unsigned char>(c);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~';
        if (plain)
            out += c;
        else if (c == ' ')
            out += '+';
        else
            out += { '%', hex[byte >> 4], hex[byte & 0xF] };
    }
    return out;
}

// ASCII space is trimmed first, so "  " asks for trending and " cats " searches "cats"; both paths
// ask for page 1 with kResultsPerPage (24) results.
std::string search_path(std::string_view query)
{
    std::string_view trimmed = text::trim_ascii_space(query);
    std::string limit = "&page=1&limit=" + std::to_string(kResultsPerPage);
    if (trimmed.empty())
        return "/api/v1/gifs/trending?page=1&limit=" + std::to_string(kResultsPerPage);
    return "/api/v1/gifs/search?q=" + encode_query(trimmed) + limit;
}

std::optional<std::string> https_link(std::string_view link)
{
    auto parsed = parse_url(link);
    if (!parsed || parsed->scheme != "https")
        return std::nullopt;
    return parsed->normal;
}

// Host matching needs a real subdomain: with domain "gifs.test", "media.gifs.test" passes, while
// "gifs.test" (not longer than the domain plus a dot) and "othergifs.test" (no leading dot) fail.
// The checks run in order, so a non-https link reports the https text before any host check.
Result<std::string> validate_gif_link(std::string_view link, const std::vector<std::string>& domains)
{
    auto parsed = parse_url(link);
    if (!parsed)
        return Error("That link isn't a GIF.");
    if (parsed->scheme != "https")
        return Error("GIF links need to start with https.");
    for (const std::string& domain : domains)
        if (parsed->host.size() > domain.size() + 1 && parsed->host.ends_with("." + domain))
            return parsed->normal;
    return Error("That link isn't from a GIF host Tessarine can save.");
}

Result<std::vector<app::GifResult>> gif_search(
    std::string_view query, const config::GifService& service, HttpClient& client)
{
    HttpGet request;
    request.url = service.origin + search_path(query);
    request.headers = { { "User-Agent", "tessarine" } };
    // Here the client follows redirects itself, unlike download_gif, which follows them by hand.
    request.max_redirects = kMaxRedirects;
    HttpOutcome outcome = client.get(request);
    if (const HttpFailure* failure = std::get_if<HttpFailure>(&outcome)) {
        // An answer whose body broke off was reached, but cannot be read.
        if (*failure == HttpFailure::Interrupted)
            return Error("GIF search returned something unreadable.");
        return Error("Couldn't reach GIF search (" + failure_text(*failure) + ").");
    }
    const HttpReply& reply = std::get<HttpReply>(outcome);

    // Parsing comes before the status check so an error answer can still supply a message.
    auto parsed = json::parse(reply.body);
    std::string status = std::to_string(reply.status);
    // Any status of 400 or more fails; a usable error member is appended, e.g. 429 with error
    // "rate limited" gives "GIF search failed (429: rate limited).".
    if (reply.status >= 400) {
        auto message = parsed ? usable_message(parsed->find("error")) : std::nullopt;
        if (message)
            return Error("GIF search failed (" + status + ": " + *message + ").");
        return Error("GIF search failed (" + status + ").");
    }
    if (!parsed)
        return Error("GIF search returned something unreadable.");
    const json::Value* data = parsed->find("data");
    // An answer below 400 without a data array may still carry an error message worth showing.
    if (!data || !data->is_array()) {
        if (auto message = usable_message(parsed->find("error")))
            return Error("GIF search failed (" + *message + ").");
        return Error("GIF search returned something unexpected.");
    }

    std::vector<app::GifResult> results;
    const json::Array& items = data->as_array();
    // Items without a string url or with a url off the accepted hosts are skipped silently, so the
    // results may be fewer than a page, or none.
    for (size_t position = 0; position < items.size(); ++position) {
        const json::Value& item = items[position];
        const json::Value* url = item.find("url");
        if (!url || !url->is_string())
            continue;
        auto link = validate_gif_link(url->as_string(), service.domains);
        if (!link)
            continue;
        app::GifResult result;
        result.url = link.value();
        const json::Value* animated = item.find("animated_preview");
        // Preview order: animated_preview.url, then preview_url, then the GIF url itself; each
        // candidate must be https.
        std::optional<std::string> preview = animated ? https_member(animated->find("url")) : std::nullopt;
        if (!preview)
            preview = https_member(item.find("preview_url"));
        result.preview = preview.value_or(result.url);
        const json::Value* id = item.find("id");
        // A missing or empty id falls back to the item's position in the answer, e.g. the fourth
        // item becomes "gif-3"; positions count skipped items too, so fallbacks stay distinct.
        result.id
            = (id && id->is_string() && !id->as_string().empty()) ? id->as_string() : "gif-" + std::to_string(position);
        result.w = dimension(item.find("width"));
        result.h = dimension(item.find("height"));
        results.push_back(std::move(result));
    }
    return results;
}

Result<StoredMedia> download_gif(std::string_view link, const config::GifService& service, HttpClient& client)
{
    const Error failed("Couldn't download that GIF.");
    std::string url = TRY(validate_gif_link(link, service.domains));
    // Redirects are followed here, not by the client, so that every hop
    // must be a link on an accepted host.
    HttpReply reply;
    // The default HttpGet time_limit becomes the budget for the whole chain of hops.
    auto deadline = std::chrono::steady_clock::now() + HttpGet().time_limit;
    for (int hop = 0;; ++hop) {
        HttpGet request;
        request.url = url;
        request.max_bytes = kGifLimit;
        // The hops share one time limit.
        request.time_limit
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // With the budget spent, no further request is sent.
        if (request.time_limit.count() <= 0)
            return failed;
        HttpOutcome outcome = client.get(request);
        if (const HttpFailure* failure = std::get_if<HttpFailure>(&outcome))
            return *failure == HttpFailure::Interrupted ? Error("The download stopped.") : failed;
        reply = std::move(std::get<HttpReply>(outcome));
        // A 3xx without a Location is not followed; it falls through as the final reply and its
        // body is checked like any other.
        bool redirect = reply.status >= 300 && reply.status < 400 && !reply.location.empty();
        if (!redirect)
            break;
        // hop counts redirects already followed, so with kMaxRedirects 10 the eleventh redirect
        // fails.
        if (hop == kMaxRedirects)
            return failed;
        // Location is resolved against the current URL, so relative redirects work, and the result
        // must again pass validate_gif_link.
        auto next = parse_url(reply.location, url.c_str());
        if (!next)
            return failed;
        auto checked = validate_gif_link(next->normal, service.domains);
        if (!checked)
            return failed;
        url = checked.value();
    }
    if (reply.status >= 400)
        return failed;

    const std::string& bytes = reply.body;
    // Six bytes covers a GIF header; the WebP test needs 12 for the RIFF tag, size field and WEBP
    // tag.
    if (bytes.size() < 6)
        return Error("That file isn't a GIF.");
    std::string extension;
    if (bytes.starts_with("GIF"))
        extension = "gif";
    else if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.compare(8, 4, "WEBP") == 0)
        extension = "webp";
    else
        return Error("That file isn't a GIF.");
    // The read is capped at kGifLimit, so a body that reaches the limit counts as too large; only
    // files strictly smaller are stored.
    if (bytes.size() >= kGifLimit)
        return Error("That GIF is too large.");
    auto stored = media::store_media_bytes(bytes, extension);
    // A storage failure reports only its outermost message.
    if (stored.is_error())
        return stored.error().outermost();
    return StoredMedia { stored.value().key, stored.value().mime, stored.value().size, "" };
}

} // namespace tn::gif
