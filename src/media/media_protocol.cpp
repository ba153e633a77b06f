/*
 * Answers media requests over a custom URI scheme. media_request_from reduces a request to its
 * path, whether it is a CORS preflight, and its Range header. media_request_task passes these to
 * media_protocol and discards any answer whose status or headers fail its checks. media_protocol
 * makes the key "media/<path>", gets the size and type from serve_media, and reads the whole
 * medium or one byte range with read_media_range.
 */
#include "src/media/media_protocol.h"

#include "records/text/ascii.h"
#include "src/media/media_store.h"

#include <charconv>

namespace tn::media {

namespace {

// An optional "+" and at least one digit, nothing else, within 64 bits.
std::optional<uint64_t> decimal(std::string_view text)
{
    // Every byte after the optional "+" must be a digit, and from_chars then fails on values above
    // 2^64-1. "+42" gives 42, while "-1" and "4 2" give nothing.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

struct ByteRange {
    uint64_t start = 0;
    uint64_t end = 0;
};

std::optional<ByteRange> parse_range(std::string_view value, uint64_t total)
{
    value = text::trim_ascii_space(value);
    if (!value.starts_with("bytes="))
        return std::nullopt;
    std::string_view set = value.substr(6);
    // Only a single range is served, and nothing is satisfiable in empty media.
    if (set.find(',') != std::string_view::npos || total == 0)
        return std::nullopt;
    size_t dash = set.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    std::string_view first = text::trim_ascii_space(set.substr(0, dash));
    std::string_view last = text::trim_ascii_space(set.substr(dash + 1));
    ByteRange range;
    if (first.empty()) {
        // In suffix form, "bytes=-500" of 1000 bytes is 500 to 999. A suffix longer than the
        // medium gives the whole of it.
        auto suffix = decimal(last);
        if (!suffix || *suffix == 0)
            return std::nullopt;
        range.start = *suffix > total ? 0 : total - *suffix;
        range.end = total - 1;
    } else {
        auto start = decimal(first);
        if (!start)
            return std::nullopt;
        range.start = *start;
        if (last.empty()) {
            range.end = total - 1;
        } else {
            auto end = decimal(last);
            if (!end)
                return std::nullopt;
            // An end past the medium is clipped: "bytes=0-5000" of 1000 bytes is 0 to 999.
            range.end = std::min(*end, total - 1);
        }
    }
    // A start at or past the end, or an end before the start, makes the request unsatisfiable,
    // which media_protocol answers with 416.
    if (range.start >= total || range.end < range.start)
        return std::nullopt;
    return range;
}

bool is_header_text(char c)
{
    return c == '\t' || (c >= 0x20 && c <= 0x7E);
}

bool valid_header_name(std::string_view name)
{
    static constexpr std::string_view separators = "()<>@,;:\\\"/[]?={} \t";
    if (name.empty())
        return false;
    for (char c : name)
        if (c <= 0x20 || c >= 0x7F || separators.find(c) != std::string_view::npos)
            return false;
    return true;
}

bool valid_header_value(std::string_view value)
{
    for (char c : value)
        if (!is_header_text(c) && static_cast<unsigned char>(c) < 0x80)
            return false;
    return true;
}

} // namespace

MediaRequest media_request_from(std::string_view uri, std::string_view method, const char* range_header)
{
    MediaRequest request;
    std::string_view rest = uri;
    if (size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
        rest.remove_prefix(scheme + 3);
        size_t path_start = rest.find_first_of("/?#");
        rest = path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    request.path = rest.empty() ? "/" : std::string(rest);
    request.preflight = method == "OPTIONS";
    if (range_header) {
        std::string_view value(range_header);
        bool printable = true;
        for (char c : value)
            printable = printable && is_header_text(c);
        // A Range header with any byte outside tab and printable ASCII is ignored, so the full
        // medium is sent with 200.
        if (printable)
            request.range = std::string(value);
    }
    return request;
}

MediaAnswer media_protocol(std::string_view path, const std::optional<std::string>& range, bool preflight)
{
    MediaAnswer answer;
    // These CORS headers go on every answer, the 404 ones included.
    answer.headers = {
        { "Access-Control-Allow-Origin", "*" },
        { "Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length" },
    };
    if (preflight) {
        answer.headers.emplace_back("Access-Control-Allow-Headers", "Range");
        answer.headers.emplace_back("Access-Control-Allow-Methods", "GET, OPTIONS");
        // A preflight answer has no body and no Content-Length.
        answer.status = 204;
        return answer;
    }
    // "/ab.png" and "//ab.png" name the same key.
    while (path.starts_with('/'))
        path.remove_prefix(1);
    std::string key = "media/" + std::string(path);
    auto info = serve_media(key);
    if (!info) {
        answer.status = 404;
        return answer;
    }
    uint64_t total = info->size;
    answer.headers.emplace_back("Content-Type", info->mime);
    answer.headers.emplace_back("Accept-Ranges", "bytes");
    // The answer may be cached for a year without revalidation; keys are built from a digest of
    // the content.
    answer.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");

    if (!range) {
        answer.status = 200;
        // Empty media answer 200 with an empty body and no read.
        if (total > 0) {
            auto bytes = read_media_range(key, 0, total - 1);
            if (bytes.is_error()) {
                answer.status = 404;
                return answer;
            }
            answer.body = bytes.release_value();
        }
    } else {
        auto asked = parse_range(*range, total);
        if (!asked) {
            answer.status = 416;
            answer.headers.emplace_back("Content-Range", "bytes */" + std::to_string(total));
            return answer;
        }
        auto bytes = read_media_range(key, asked->start, asked->end);
        if (bytes.is_error()) {
            answer.status = 404;
            return answer;
        }
        answer.status = 206;
        answer.body = bytes.release_value();
        answer.headers.emplace_back("Content-Range",
            "bytes " + std::to_string(asked->start) + "-" + std::to_string(asked->end) + "/" + std::to_string(total));
    }
    // The length is counted from the body actually set.
    answer.headers.emplace_back("Content-Length", std::to_string(answer.body.size()));
    return answer;
}

std::optional<MediaAnswer> media_request_task(const MediaRequest& request)
{
    MediaAnswer answer = media_protocol(request.path, request.range, request.preflight);
    // A status outside 100 to 999, or any header failing the name or value rules, discards the
    // whole answer.
    if (answer.status < 100 || answer.status > 999)
        return std::nullopt;
    for (const auto& [name, value] : answer.headers)
        if (!valid_header_name(name) || !valid_header_value(value))
            return std::nullopt;
    return answer;
}

} // namespace tn::media
