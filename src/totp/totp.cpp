/*
 * Turns pasted keys and otpauth links into a normalised Base32 key and derives six-digit codes
 * from it. parse_totp_key gets the secret out of a link through libcurl's URL parser and
 * form_pairs, then normalises it and checks that it decodes to at least 10 bytes. totp_code
 * decodes the key again and runs HMAC-SHA1 over the 30-second counter. The clock is passed in as a
 * function, so totp_window can be given any time source.
 */
#include "src/totp/totp.h"

#include "records/text/ascii.h"
#include "records/text/percent.h"
#include "records/text/white_space.h"
#include "src/http/url_parts.h"
#include "src/totp/form_query.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <curl/curl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace tn::totp {

namespace {

using http::url_part;

constexpr auto kNotAKey = "That doesn't look like a TOTP key. It should be letters A\u2013Z and digits 2\u20137.";

// The "secret" of an otpauth://totp/ link, after its other pairs passed.
Result<std::string> link_secret(std::string_view link)
{
    http::UrlHandle url = http::new_url_handle();
    std::string owned(link);
    // A NUL byte would cut short the C string given to curl, so such text is refused before
    // parsing. The non-supported-scheme flag is what lets curl accept otpauth at all.
    if (!url || owned.find('\0') != std::string::npos
        || curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return Error("That authenticator link could not be read.");
    if (!text::ascii_iequals(url_part(url.get(), CURLUPART_HOST).value_or(""), "totp"))
        return Error("Only time-based (TOTP) codes are supported.");
    std::optional<std::string> secret;
    // Every pair is checked as it comes. An algorithm, digits or period other than sha1, 6 or 30
    // fails the whole link, even after a secret was seen. When "secret" is repeated, the last one
    // wins.
    for (auto& [name, value] : form_pairs(url_part(url.get(), CURLUPART_QUERY).value_or(""))) {
        std::string key = text::ascii_lower(name);
        if (key == "algorithm" && !text::ascii_iequals(value, "sha1"))
            return Error("This key uses an algorithm Tessarine does not support.");
        if (key == "digits" && value != "6")
            return Error("Only 6-digit codes are supported.");
        if (key == "period" && value != "30")
            return Error("Only 30-second codes are supported.");
        if (key == "secret")
            secret = value;
    }
    if (!secret)
        return Error("The authenticator link has no key.");
    return *secret;
}

} // namespace

std::string form_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && text::hex_digit(text[i + 1]) >= 0
            && text::hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(text::hex_digit(text[i + 1]) * 16 + text::hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> form_pairs(std::string_view query)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!query.empty()) {
        size_t end = query.find('&');
        std::string_view piece = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (piece.empty())
            continue;
        size_t equals = piece.find('=');
        std::string_view name = piece.substr(0, equals);
        // A piece without "=" becomes a name with an empty value, so "secret" alone yields
        // ("secret", "").
        std::string_view value = equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
        pairs.emplace_back(form_decode(name), form_decode(value));
    }
    return pairs;
}

std::optional<std::string> base32_decode(std::string_view text)
{
    std::string out;
    uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        uint32_t value;
        if (c >= 'A' && c <= 'Z')
            value = static_cast<uint32_t>(c - 'A');
        else if (c >= '2' && c <= '7')
            value = static_cast<uint32_t>(c - '2' + 26);
        else
            return std::nullopt;
        // Each character adds five bits at the bottom, and once eight or more are held, the top
        // eight form the next byte. For "MY" (12 and 24), ten bits are held, 0x66 is emitted and
        // two bits are left over.
        bits = (bits << 5) | value;
        held += 5;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return out;
}

Result<std::string> parse_totp_key(std::string_view text)
{
    std::string_view trimmed = text::trim_white_space(text);
    std::string candidate;
    std::string head = text::ascii_lower(trimmed.substr(0, 10));
    if (trimmed.size() >= 10 && head.starts_with("otpauth://"))
        candidate = TRY(link_secret(trimmed));
    else
        candidate = std::string(trimmed);

    std::string key;
    for (size_t i = 0; i < candidate.size();) {
        // White space and hyphens are dropped anywhere in the key, not only at its ends, so "abcd
        // efgh-ijkl" collapses to one run.
        if (size_t n = text::leading_white_space(std::string_view(candidate).substr(i))) {
            i += n;
            continue;
        }
        if (candidate[i] != '-')
            key += candidate[i];
        ++i;
    }
    while (!key.empty() && key.back() == '=')
        key.pop_back();
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    auto bytes = base32_decode(key);
    // Ten bytes need at least sixteen Base32 characters. The caller keeps the normalised text, not
    // the bytes.
    if (!bytes || bytes->size() < 10)
        return Error(kNotAKey);
    return key;
}

Result<std::string> totp_code(std::string_view key, uint64_t seconds)
{
    auto secret = base32_decode(key);
    if (!secret)
        return Error("Invalid TOTP key.");
    // The counter is the number of whole 30-second steps, written big-endian into eight bytes; at
    // 59 seconds it is 1, giving seven zero bytes then 01.
    uint64_t counter = seconds / 30;
    unsigned char message[8];
    for (int i = 7; i >= 0; --i) {
        message[i] = static_cast<unsigned char>(counter & 0xFF);
        counter >>= 8;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), secret->data(), static_cast<int>(secret->size()), message, sizeof(message), digest, &length)
        || length != 20)
        return Error("Invalid TOTP key.");
    // The low four bits of the last digest byte choose an offset from 0 to 15. The four bytes
    // there, with the top bit cleared, form a 31-bit number whose last six decimal digits are the
    // code.
    unsigned offset = digest[19] & 0x0F;
    uint32_t number = (static_cast<uint32_t>(digest[offset] & 0x7F) << 24)
        | (static_cast<uint32_t>(digest[offset + 1]) << 16) | (static_cast<uint32_t>(digest[offset + 2]) << 8)
        | static_cast<uint32_t>(digest[offset + 3]);
    char code[8];
    std::snprintf(code, sizeof(code), "%06u", number % 1000000u);
    return std::string(code);
}

Clock system_clock()
{
    return []() -> Result<int64_t> {
        struct timespec now { };
        if (clock_gettime(CLOCK_REALTIME, &now) != 0)
            return Error(std::strerror(errno));
        if (now.tv_sec < 0)
            return Error("the system time lies before 1970");
        return static_cast<int64_t>(now.tv_sec);
    };
}

Result<Window> totp_window(const Clock& clock)
{
    int64_t seconds = TRY(clock());
    // A clock other than system_clock may return a negative value, so the check is repeated before
    // the unsigned conversion.
    if (seconds < 0)
        return Error("the system time lies before 1970");
    auto s = static_cast<uint64_t>(seconds);
    // left counts down from 30 to 1: at 59 seconds the step is 1 with 1 second left, and at 60 the
    // step is 2 with 30 left.
    return Window { s / 30, 30 - s % 30 };
}

} // namespace tn::totp
