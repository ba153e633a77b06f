#pragma once

// Time-based one-time codes (30-second windows, 6 digits, HMAC-SHA1) and the
// reading of the keys users paste.

#include "records/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tn::totp {

// "A".."Z" and "2".."7", most significant bits first; leftover bits are
// dropped. Nothing for any other character.
std::optional<std::string> base32_decode(std::string_view text);

// A typed key (spaces, hyphens, lower case and trailing "=" allowed) or an
// authenticator link, as an upper-case Base32 run decoding to 10 bytes or more.
Result<std::string> parse_totp_key(std::string_view text);

// The code of the window holding `seconds`, six digits with leading zeros.
Result<std::string> totp_code(std::string_view key, uint64_t seconds);

struct Window {
    uint64_t step = 0; // seconds / 30
    uint64_t left = 0; // 1..30
};

// Unix seconds, or the clock's error text.
using Clock = std::function<Result<int64_t>()>;
Clock system_clock();
Result<Window> totp_window(const Clock& clock);

} // namespace tn::totp
