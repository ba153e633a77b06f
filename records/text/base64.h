#pragma once

// Standard Base64 (RFC 4648, with padding).

#include "records/result.h"

#include <string>
#include <string_view>

namespace tn::text {

std::string base64_encode(std::string_view bytes);
// Refuses characters outside the alphabet, bad padding and a bad length.
Result<std::string> base64_decode(std::string_view text);
// The same, and the unused bits of the last character before the padding
// must be zero: exactly one text per byte string is accepted.
Result<std::string> base64_decode_canonical(std::string_view text);

} // namespace tn::text
