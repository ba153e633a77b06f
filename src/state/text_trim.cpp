/*
 * Strips white space from both ends of UTF-8 text. space_at recognises one white-space character
 * at the front of a view: an ASCII space, a control from tab to carriage return, or one of a fixed
 * list of two- and three-byte sequences. trim_unicode_space calls it repeatedly at the front and,
 * trying each possible tail length, at the back.
 */
#include "src/state/text_trim.h"

#include <array>

namespace tn::state {

namespace {

// The length of the white-space character at the start of `text`, or 0.
size_t space_at(std::string_view text)
{
    static constexpr std::array<std::string_view, 19> wide { "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8",
        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
        "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
        "\xE2\x80\x8A" };
    if (text.empty())
        return 0;
    char c = text.front();
    if (c == ' ' || (c >= '\t' && c <= '\r'))
        return 1;
    for (std::string_view space : wide)
        if (text.starts_with(space))
            return space.size();
    return 0;
}

} // namespace

std::string trim_unicode_space(std::string_view text)
{
    while (size_t length = space_at(text))
        text.remove_prefix(length);
    // Backwards: try each possible character length at the end.
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        for (size_t length = 1; length <= 3 && length <= text.size(); ++length) {
            std::string_view tail = text.substr(text.size() - length);
            // A tail counts only when the whole tail is one white-space character, so a shorter
            // match starting inside a longer tail is not taken. Lengths stop at 3 because no
            // listed sequence is longer.
            if (space_at(tail) == length) {
                text.remove_suffix(length);
                trimmed = true;
                break;
            }
        }
    }
    return std::string(text);
}

} // namespace tn::state
