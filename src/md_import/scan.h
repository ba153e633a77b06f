#pragma once

// Small text scanning helpers of the Markdown reader. Trimming follows the
// Unicode White_Space property, as for every user text, so a no-break space
// around a title or a pasted paragraph goes the same way as an ASCII space.

#include "records/text/ascii.h"
#include "records/text/white_space.h"

#include <cstddef>
#include <string_view>

namespace tn::md_import {

inline std::string_view trim_start(std::string_view text)
{
    return text::trim_white_space_start(text);
}
inline std::string_view trim_end(std::string_view text)
{
    return text::trim_white_space_end(text);
}
inline std::string_view trim(std::string_view text)
{
    return text::trim_white_space(text);
}

using text::ascii_iequals;
using text::is_ascii_space;
inline bool is_ascii_alnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
inline bool is_ascii_punct(char c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}
// A backslash followed by ASCII punctuation stands for that character; the
// export writes one before every character the reader would take as markup.
inline bool is_escape_at(std::string_view text, size_t at)
{
    return at + 1 < text.size() && text[at] == '\\' && is_ascii_punct(text[at + 1]);
}

// The first `needle` at or after `from` that is not part of an escape, or npos.
size_t find_unescaped(std::string_view text, std::string_view needle, size_t from = 0);

} // namespace tn::md_import
