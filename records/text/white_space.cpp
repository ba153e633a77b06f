/*
 * Finds Unicode white space at either end of UTF-8 text by decoding one whole character with
 * utf8_sequence and testing it; the trimmers repeat this until the end character is something
 * else.
 */
#include "records/text/white_space.h"

#include "records/text/utf8.h"

namespace tn::text {

namespace {

// The length of the well-formed character that starts `text` when it is
// white space, else 0.
size_t white_space_at(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    if (p[0] < 0x80)
        return is_white_space(p[0]) ? 1 : 0;
    size_t length = utf8_sequence(p, text.size());
    if (length == 0)
        return 0;
    // The lead byte keeps 7 - length payload bits: a two-byte lead is masked with 0x7F >> 2 =
    // 0x1F, so C2 A0 decodes to 0xA0.
    char32_t code = p[0] & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
        code = (code << 6) | (p[i] & 0x3F);
    return is_white_space(code) ? length : 0;
}

} // namespace

size_t leading_white_space(std::string_view text)
{
    return text.empty() ? 0 : white_space_at(text);
}

size_t trailing_white_space(std::string_view text)
{
    // The last character's first byte lies at most four bytes back.
    for (size_t length = 1; length <= 4 && length <= text.size(); ++length) {
        std::string_view last = text.substr(text.size() - length);
        // Continuation bytes are passed over until a possible first byte; that character counts
        // only when it is valid and ends exactly at the end of the text.
        if ((static_cast<unsigned char>(last.front()) & 0xC0) == 0x80)
            continue;
        return white_space_at(last) == length ? length : 0;
    }
    return 0;
}

std::string_view trim_white_space_start(std::string_view text)
{
    while (size_t length = leading_white_space(text))
        text.remove_prefix(length);
    return text;
}

std::string_view trim_white_space_end(std::string_view text)
{
    while (size_t length = trailing_white_space(text))
        text.remove_suffix(length);
    return text;
}

std::string_view trim_white_space(std::string_view text)
{
    return trim_white_space_end(trim_white_space_start(text));
}

} // namespace tn::text
