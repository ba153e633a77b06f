#pragma once

// Standard Base64 (RFC 4648, with padding).

#include "records/result.h"

#include <string>
#include <string_view>

namespace tn::text {

std::string base64_encode(std::string_view bytes);
// Refuses characters outside the alphabet, bad padding and a bad length.
Result<std::string> base64_decode(std::string_view text);

} // namespace tn::text
