/*
 * Parses a page key made only of ASCII digits into a uint32_t.
 */
#include "records/app/codecs.h"

#include <limits>

namespace tn::app::codec {

std::optional<uint32_t> parse_page_number(std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after each digit in 64 bits, so "4294967296" fails while "4294967295" passes;
        // leading zeros are accepted.
        if (value > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

} // namespace tn::app::codec
