/*
 * Writes JSON number text into a string. Integers use std::to_chars directly. A double is first
 * printed in scientific form to get its shortest digits and decimal exponent. It is then laid out
 * as a plain decimal for exponents from -5 to 15, and otherwise as digits with an "e" exponent.
 */
#include "records/json/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tn::json {

void append_unsigned(std::string& out, uint64_t value)
{
    // 24 characters cover the 20 digits of the largest uint64_t, or a sign plus 19 digits for
    // int64_t.
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

void append_signed(std::string& out, int64_t value)
{
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

void append_double(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Zero keeps its sign and a ".0", giving "0.0" or "-0.0".
    if (value == 0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }

    // The scientific form gives the shortest digits and the decimal exponent;
    // the layout is then ours.
    char buffer[40];
    // Without a precision, to_chars gives the shortest digits that read back to the same double,
    // for example 1234.5 as "1.2345e+03".
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const char* p = buffer;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    char digits[24];
    int count = 0;
    for (; p != end && *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exponent = 0;
    // This skips the 'e' and a leading '+', which from_chars does not accept; for the example
    // above, exponent becomes 3.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);

    if (exponent >= -5 && exponent < 16) {
        // Digits "12345" with exponent 3 give "1234" then ".5"; 1000 has digits "1" with exponent
        // 3, giving "1000" padded with zeros, then ".0".
        if (exponent >= 0) {
            for (int i = 0; i <= exponent; ++i)
                out += i < count ? digits[i] : '0';
            out += '.';
            if (count > exponent + 1)
                out.append(digits + exponent + 1, count - exponent - 1);
            else
                out += '0';
        } else {
            // 0.00012 is 1.2e-04, giving "0." then three zeros then "12".
            out += "0.";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out.append(digits, count);
        }
        return;
    }
    // 1e20 becomes "1e20" and 1.5e-7 becomes "1.5e-7", with no plus sign and no zero padding.
    out += digits[0];
    if (count > 1) {
        out += '.';
        out.append(digits + 1, count - 1);
    }
    out += 'e';
    append_signed(out, exponent);
}

std::string double_text(double value)
{
    std::string out;
    append_double(out, value);
    return out;
}

} // namespace tn::json
