#pragma once

// The pairs of a URL query read as application/x-www-form-urlencoded:
// "+" is a space, %XX a byte, a "%" without two hex digits stays as it is.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tn::totp {

std::string form_decode(std::string_view text);
// Pairs in their order; empty pieces between "&" are skipped.
std::vector<std::pair<std::string, std::string>> form_pairs(std::string_view query);

} // namespace tn::totp
