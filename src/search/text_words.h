#pragma once

// The small text rules search shares: white space as Unicode defines it,
// words, occurrences and positions counted in Unicode scalar values. Texts
// are UTF-8; a stray byte counts as one character.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tn::search {

// The runs of characters that are not white space, in order.
std::vector<std::string_view> split_white_space(std::string_view text);

// The byte offset where each character starts, then the text's size.
std::vector<size_t> char_starts(std::string_view text);
size_t char_count(std::string_view text);

// Unicode full lower-case mapping (ICU's root locale); pure ASCII text is
// mapped directly, with the same result.
std::string lower_text(std::string_view text);
bool is_ascii(std::string_view text);

// Non-overlapping occurrences, scanning from the left; 0 for an empty needle.
size_t count_occurrences(std::string_view haystack, std::string_view needle);

} // namespace tn::search
