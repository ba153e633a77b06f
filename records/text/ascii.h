#pragma once

// ASCII text rules shared across the backend: white space as the C locale
// has it, lower-casing and case-free comparison of ASCII letters only (bytes
// from 0x80 up pass unchanged, so UTF-8 stays intact), and replacing every
// occurrence of a text.

#include <string>
#include <string_view>

namespace tn::text {

// Blank, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool is_ascii_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The four white-space characters JSON allows between tokens (blank, tab,
// line feed, carriage return); time texts inside JSON use the same four.
constexpr bool is_json_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Without ASCII white space at either end.
std::string_view trim_ascii_space(std::string_view text);

constexpr char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string ascii_lower(std::string_view text);

// Equal once ASCII letters are lower-cased.
bool ascii_iequals(std::string_view a, std::string_view b);

// Every occurrence of `from`, left to right and not overlapping, replaced by
// `to`; a replacement is not searched again. An empty `from` changes nothing.
std::string replace_all(std::string text, std::string_view from, std::string_view to);

} // namespace tn::text
