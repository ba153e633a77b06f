/*
 * Encodes bytes into padded Base64, and decodes through a table built at compile time that maps
 * each alphabet character to its six-bit value and every other byte to -1. Both public decoders
 * share one routine, and the canonical one also demands zero leftover bits before the padding.
 * Decoding checks the length, reads the padding from the end, decodes the whole groups and then
 * the padded one.
 */
#include "records/text/base64.h"

#include <array>

namespace tn::text {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> decode_table()
{
    std::array<int8_t, 256> table {};
    table.fill(-1);
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

} // namespace

std::string base64_encode(std::string_view bytes)
{
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One leftover byte gives two characters and "==", two give three and "="; the byte 0x4D alone
    // is n = 0x4D0000, indexes 19 and 16, "TQ==".
    size_t rest = bytes.size() - i;
    if (rest) {
        uint32_t n = uint8_t(bytes[i]) << 16;
        if (rest == 2)
            n |= uint8_t(bytes[i + 1]) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

namespace {

Result<std::string> decode(std::string_view text, bool canonical)
{
    static constexpr auto table = decode_table();
    if (text.size() % 4 != 0)
        return Error("invalid Base64: the length is not a multiple of 4");
    if (text.empty())
        return std::string();
    // Only the last two characters set the padding; an "=" anywhere else looks up -1 and fails in
    // the checks below.
    size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
    // Written in place: texts of tens of megabytes (files from pages) come through here.
    std::string out(text.size() / 4 * 3 - padding, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    char* at = out.data();
    size_t whole = text.size() - (padding ? 4 : 0);
    for (size_t i = 0; i < whole; i += 4) {
        int32_t a = table[in[i]], b = table[in[i + 1]], c = table[in[i + 2]], d = table[in[i + 3]];
        // OR-ing the four values gives a negative number when any lookup gave -1, so one test
        // covers the group.
        if ((a | b | c | d) < 0)
            return Error(text.substr(i, 4).find('=') != std::string_view::npos
                    ? "invalid Base64: data after padding"
                    : "invalid Base64: unexpected character");
        uint32_t n = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
        *at++ = static_cast<char>(n >> 16);
        *at++ = static_cast<char>((n >> 8) & 0xff);
        *at++ = static_cast<char>(n & 0xff);
    }
    if (!padding)
        return out;
    int32_t a = table[in[whole]], b = table[in[whole + 1]];
    int32_t c = padding == 2 ? 0 : table[in[whole + 2]];
    if (a < 0 || b < 0 || c < 0)
        return Error(a < 0 || b < 0 || padding == 2 ? "invalid Base64: unexpected character"
                                                    : "invalid Base64: data after padding");
    uint32_t n = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6);
    // With "==" only the top 8 of 12 given bits are used, so the low 4 bits of b must be zero
    // (mask 0xFFFF); with "=" 16 of 18 are used, so the low 2 bits of c must be zero (mask 0xFF).
    if (canonical && (n & (padding == 2 ? 0xFFFF : 0xFF)) != 0)
        return Error("invalid Base64: bits after the data");
    *at++ = static_cast<char>(n >> 16);
    if (padding == 1)
        *at++ = static_cast<char>((n >> 8) & 0xff);
    return out;
}

} // namespace

Result<std::string> base64_decode(std::string_view text)
{
    return decode(text, false);
}

Result<std::string> base64_decode_canonical(std::string_view text)
{
    return decode(text, true);
}

} // namespace tn::text
