#pragma once

// The reading errors, composed the one way every record reader words them.
// Texts from file text get " at line L column C" from the text reader; these
// functions never add a position.

#include "records/json/buffered.h"
#include "records/json/value.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tn::json {

std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
// "unknown variant `x`, expected `a` or `b`" / "..., expected one of `a`, `b`, `c`".
std::string unknown_variant(std::string_view given, std::span<const std::string_view> names);
std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(size_t length, std::string_view expected);

// A scalar as the conversions see it, whichever form it came from.
struct Scalar {
    Kind kind = Kind::Null;
    bool boolean = false;
    uint64_t unsigned_value = 0;
    int64_t signed_value = 0;
    double float_value = 0;
    std::string_view text;
};

Scalar scalar_of(const Value& value);
Scalar scalar_of(const Buffered& value);
// The found part of an invalid-type or invalid-value text.
std::string describe(const Scalar& scalar);

} // namespace tn::json
