#pragma once
// Hexadecimal digits and %XX decoding, shared by the URI handling of the
// asset scheme, file drops and colour parsing.

#include <optional>
#include <string>
#include <string_view>

namespace tn::text {

// The value of one hexadecimal digit (either case), or -1.
int hex_digit(char c);

// `text` with every %XX replaced by its byte; nothing when a "%" is not
// followed by two hexadecimal digits.
std::optional<std::string> percent_decode(std::string_view text);

} // namespace tn::text
