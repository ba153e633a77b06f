/*
 * Walks UTF-8 text by character for search. A lead byte's length comes from text::utf8_sequence,
 * and a byte that starts no valid sequence counts as one character. Every walk therefore moves
 * forward and ends exactly at the text's size. split_white_space decodes each character to test it
 * for white space, while char_starts and char_count only measure lengths.
 */
#include "src/search/text_words.h"

#include "records/text/ascii.h"
#include "records/text/utf8.h"
#include "records/text/white_space.h"
#include "src/naming/text_case.h"

#include <algorithm>

namespace tn::search {

namespace {

// Length of the character at `at` (1 for a byte that starts none).
size_t char_length(std::string_view text, size_t at)
{
    auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    // A result of 0 is taken as no valid sequence and counted as one byte.
    size_t length = text::utf8_sequence(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at);
    return length == 0 ? 1 : length;
}

// Joins the payload bits of the lead and continuation bytes. For example, C3 A9 gives (3 << 6) |
// 0x29 = 0xE9. Any other length returns the lone byte's value.
char32_t decode(std::string_view text, size_t at, size_t length)
{
    auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + i])); };
    switch (length) {
    case 2:
        return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
        return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    case 4:
        return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    default:
        return byte(0);
    }
}

// Calls visit(start, length, is_space) for every character in order.
template<typename Visit>
void each_char(std::string_view text, Visit visit)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t length = char_length(text, at);
        visit(at, length, text::is_white_space(decode(text, at, length)));
        at += length;
    }
}

} // namespace

std::vector<std::string_view> split_white_space(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t word_start = 0;
    bool in_word = false;
    // A word opens at the first non-space character after a space and closes at the next space.
    // Runs of white space never yield empty words.
    each_char(text, [&](size_t at, size_t, bool space) {
        if (space && in_word)
            words.push_back(text.substr(word_start, at - word_start));
        else if (!space && !in_word)
            word_start = at;
        in_word = !space;
    });
    // A word that reaches the end of the text has no closing space, so it is added here.
    if (in_word)
        words.push_back(text.substr(word_start));
    return words;
}

std::vector<size_t> char_starts(std::string_view text)
{
    std::vector<size_t> starts;
    // At most one start per byte, plus the final size.
    starts.reserve(text.size() + 1);
    for (size_t at = 0; at < text.size(); at += char_length(text, at))
        starts.push_back(at);
    starts.push_back(text.size());
    return starts;
}

size_t char_count(std::string_view text)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += char_length(text, at))
        ++count;
    return count;
}

bool is_ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lower_text(std::string_view text)
{
    if (!is_ascii(text))
        return naming::unicode_lower(text);
    return text::ascii_lower(text);
}

// The search resumes past each match, so "aa" occurs twice in "aaaa", not three times.
size_t count_occurrences(std::string_view haystack, std::string_view needle)
{
    if (needle.empty())
        return 0;
    size_t count = 0;
    for (size_t at = haystack.find(needle); at != std::string_view::npos;
         at = haystack.find(needle, at + needle.size()))
        ++count;
    return count;
}

} // namespace tn::search
