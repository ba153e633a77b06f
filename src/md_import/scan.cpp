#include "src/md_import/scan.h"

#include <cstdint>

namespace tn::md_import {

namespace {

bool is_unicode_space(uint32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

size_t leading_space_length(std::string_view text)
{
    if (text.empty())
        return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80)
        return is_unicode_space(lead) ? 1 : 0;
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || text.size() < length)
        return 0;
    uint32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i)
        code = (code << 6) | (byte(i) & 0x3F);
    return is_unicode_space(code) ? length : 0;
}

size_t trailing_space_length(std::string_view text)
{
    // The character's first byte lies at most four bytes back.
    for (size_t length = 1; length <= 4 && length <= text.size(); ++length) {
        unsigned char first = static_cast<unsigned char>(text[text.size() - length]);
        if ((first & 0xC0) == 0x80)
            continue;
        return leading_space_length(text.substr(text.size() - length)) == length ? length : 0;
    }
    return 0;
}

std::string_view trim_start(std::string_view text)
{
    while (size_t n = leading_space_length(text))
        text.remove_prefix(n);
    return text;
}

std::string_view trim_end(std::string_view text)
{
    while (size_t n = trailing_space_length(text))
        text.remove_suffix(n);
    return text;
}

std::string_view trim(std::string_view text)
{
    return trim_end(trim_start(text));
}

size_t find_unescaped(std::string_view text, std::string_view needle, size_t from)
{
    for (size_t i = from; i < text.size();) {
        if (is_escape_at(text, i)) {
            i += 2;
            continue;
        }
        if (text.substr(i, needle.size()) == needle)
            return i;
        ++i;
    }
    return std::string_view::npos;
}

bool equals_ci(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

} // namespace tn::md_import
