#pragma once

// Numbers as JSON text. Doubles print in their shortest round-trip digits:
// plain notation with ".0" on whole values for 1e-5 <= |v| < 1e16, otherwise
// exponent notation without "+" or leading zeros ("1e16", "1.5e-7").

#include <cstdint>
#include <string>

namespace tn::json {

// Appends the text of a finite double; a non-finite one appends "null".
void append_double(std::string& out, double value);
void append_unsigned(std::string& out, uint64_t value);
void append_signed(std::string& out, int64_t value);

std::string double_text(double value);

} // namespace tn::json
