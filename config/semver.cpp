/*
 * Parses and prints semantic versions and orders them. parse cuts build metadata at the first '+',
 * then the pre-release at the first '-' of what remains, checks both with check_identifiers, and
 * reads the rest as three numbers with parse_number; "1.2.3-rc.1+exp-7" gives build "exp-7",
 * pre-release "rc.1" and core "1.2.3". The comparison walks the three numbers, then the
 * pre-release identifiers through split_dots and compare_identifier; build metadata takes no part
 * in it.
 */
#include "config/semver.h"

#include <algorithm>
#include <vector>

namespace tn::config {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Empty text is not all digits, so an empty version part fails as "not a number".
bool all_digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// Always yields at least one part: "" gives one empty part, "a..b" an empty middle one and "a." an
// empty last one, which the callers reject.
std::vector<std::string_view> split_dots(std::string_view text)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

Result<uint64_t> parse_number(std::string_view part, std::string_view what, std::string_view text)
{
    if (!all_digits(part))
        return Error(
            "invalid version \"" + std::string(text) + "\": the " + std::string(what) + " number is not a number");
    // A lone "0" is allowed; "01" is rejected.
    if (part.size() > 1 && part[0] == '0')
        return Error(
            "invalid version \"" + std::string(text) + "\": the " + std::string(what) + " number has a leading zero");
    uint64_t value = 0;
    for (char c : part) {
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Stops before value * 10 + digit would pass UINT64_MAX: with value 1844674407370955161,
        // digit 5 still fits (18446744073709551615) but digit 6 fails.
        if (value > (UINT64_MAX - digit) / 10)
            return Error(
                "invalid version \"" + std::string(text) + "\": the " + std::string(what) + " number is too large");
        value = value * 10 + digit;
    }
    return value;
}

// numeric_rules is set only for the pre-release, so build metadata such as "001" is accepted.
Ok check_identifiers(std::string_view identifiers, std::string_view what, bool numeric_rules, std::string_view text)
{
    for (std::string_view identifier : split_dots(identifiers)) {
        if (identifier.empty())
            return Error("invalid version \"" + std::string(text) + "\": empty identifier in the " + std::string(what));
        if (!std::all_of(identifier.begin(), identifier.end(), is_identifier_char))
            return Error(
                "invalid version \"" + std::string(text) + "\": unexpected character in the " + std::string(what));
        if (numeric_rules && identifier.size() > 1 && identifier[0] == '0' && all_digits(identifier))
            return Error("invalid version \"" + std::string(text) + "\": numeric identifier with a leading zero in the "
                + std::string(what));
    }
    return {};
}

// Numeric identifiers sort below alphanumeric ones; two numeric ones compare by length first, so
// "9" < "10"; all others compare byte by byte, so "Beta" < "alpha".
std::strong_ordering compare_identifier(std::string_view a, std::string_view b)
{
    bool a_numeric = all_digits(a);
    bool b_numeric = all_digits(b);
    if (a_numeric && b_numeric) {
        // Without leading zeros, the longer digit run is the larger number.
        if (a.size() != b.size())
            return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    if (a_numeric != b_numeric)
        return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

} // namespace

Result<SemVer> SemVer::parse(std::string_view text)
{
    if (text.empty())
        return Error("invalid version \"\": empty text");

    std::string_view core = text;
    std::string_view build;
    std::string_view pre;
    // The '+' is cut first, so a hyphen inside build metadata stays there and is not taken as the
    // start of a pre-release.
    if (size_t plus = core.find('+'); plus != std::string_view::npos) {
        build = core.substr(plus + 1);
        core = core.substr(0, plus);
        TRY(check_identifiers(build, "build metadata", false, text));
    }
    if (size_t dash = core.find('-'); dash != std::string_view::npos) {
        pre = core.substr(dash + 1);
        core = core.substr(0, dash);
        TRY(check_identifiers(pre, "pre-release", true, text));
    }

    std::vector<std::string_view> numbers = split_dots(core);
    if (numbers.size() != 3)
        return Error("invalid version \"" + std::string(text) + "\": expected major.minor.patch");

    SemVer version;
    version.major = TRY(parse_number(numbers[0], "major", text));
    version.minor = TRY(parse_number(numbers[1], "minor", text));
    version.patch = TRY(parse_number(numbers[2], "patch", text));
    version.pre_release = std::string(pre);
    version.build = std::string(build);
    return version;
}

// Because parse rejects leading zeros and keeps the identifiers verbatim, printing a parsed
// version gives back the text it came from.
std::string SemVer::to_string() const
{
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty())
        text += "-" + pre_release;
    if (!build.empty())
        text += "+" + build;
    return text;
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b)
{
    if (auto order = a.major <=> b.major; order != 0)
        return order;
    if (auto order = a.minor <=> b.minor; order != 0)
        return order;
    if (auto order = a.patch <=> b.patch; order != 0)
        return order;
    // When either side lacks a pre-release, true <=> false makes the version without one the
    // greater; two empty ones compare equal.
    if (a.pre_release.empty() || b.pre_release.empty())
        return a.pre_release.empty() <=> b.pre_release.empty();

    std::vector<std::string_view> left = split_dots(a.pre_release);
    std::vector<std::string_view> right = split_dots(b.pre_release);
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
        if (auto order = compare_identifier(left[i], right[i]); order != 0)
            return order;
    }
    // With every shared identifier equal, the shorter list is lower, so "alpha" < "alpha.1".
    return left.size() <=> right.size();
}

bool operator==(const SemVer& a, const SemVer& b)
{
    return (a <=> b) == 0;
}

} // namespace tn::config
