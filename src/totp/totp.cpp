#include "src/totp/totp.h"

#include "records/text/percent.h"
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

constexpr auto kNotAKey = "That doesn't look like a TOTP key. It should be letters A\u2013Z and digits 2\u20137.";

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lower(c);
    return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    return lower_ascii(a) == lower_ascii(b);
}

std::optional<std::string> url_part(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

// The "secret" of an otpauth://totp/ link, after its other pairs passed.
Result<std::string> link_secret(std::string_view link)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    std::string owned(link);
    if (!url || owned.find('\0') != std::string::npos
        || curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return Error("That authenticator link could not be read.");
    if (!equals_ignoring_case(url_part(url.get(), CURLUPART_HOST).value_or(""), "totp"))
        return Error("Only time-based (TOTP) codes are supported.");
    std::optional<std::string> secret;
    for (auto& [name, value] : form_pairs(url_part(url.get(), CURLUPART_QUERY).value_or(""))) {
        std::string key = lower_ascii(name);
        if (key == "algorithm" && !equals_ignoring_case(value, "sha1"))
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
        std::string_view value = equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
        pairs.emplace_back(form_decode(name), form_decode(value));
    }
    return pairs;
}

size_t white_space_at(std::string_view text, size_t at)
{
    auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    unsigned char first = byte(at);
    if ((first >= 0x09 && first <= 0x0D) || first == 0x20)
        return 1;
    if (first == 0xC2 && (byte(at + 1) == 0x85 || byte(at + 1) == 0xA0))
        return 2;
    if (first == 0xE1 && byte(at + 1) == 0x9A && byte(at + 2) == 0x80) // U+1680
        return 3;
    if (first == 0xE2 && byte(at + 1) == 0x80) {
        unsigned char third = byte(at + 2);
        if ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9
            || third == 0xAF) // U+2000..200A, 2028, 2029, 202F
            return 3;
    }
    if (first == 0xE2 && byte(at + 1) == 0x81 && byte(at + 2) == 0x9F) // U+205F
        return 3;
    if (first == 0xE3 && byte(at + 1) == 0x80 && byte(at + 2) == 0x80) // U+3000
        return 3;
    return 0;
}

std::string_view trim_unicode(std::string_view text)
{
    while (size_t n = white_space_at(text, 0))
        text.remove_prefix(n);
    // From the back: find the last character that is not white space.
    size_t keep = 0;
    for (size_t i = 0; i < text.size();) {
        size_t n = white_space_at(text, i);
        if (n) {
            i += n;
        } else {
            ++i;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                ++i;
            keep = i;
        }
    }
    return text.substr(0, keep);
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
    std::string_view trimmed = trim_unicode(text);
    std::string candidate;
    std::string head = lower_ascii(trimmed.substr(0, 10));
    if (trimmed.size() >= 10 && head.starts_with("otpauth://"))
        candidate = TRY(link_secret(trimmed));
    else
        candidate = std::string(trimmed);

    std::string key;
    for (size_t i = 0; i < candidate.size();) {
        if (size_t n = white_space_at(candidate, i)) {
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
    if (!bytes || bytes->size() < 10)
        return Error(kNotAKey);
    return key;
}

Result<std::string> totp_code(std::string_view key, uint64_t seconds)
{
    auto secret = base32_decode(key);
    if (!secret)
        return Error("Invalid TOTP key.");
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
    if (seconds < 0)
        return Error("the system time lies before 1970");
    auto s = static_cast<uint64_t>(seconds);
    return Window { s / 30, 30 - s % 30 };
}

} // namespace tn::totp
