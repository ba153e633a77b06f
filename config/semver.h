#pragma once

// Semantic versions (major.minor.patch, optional pre-release and build
// metadata) and their precedence, for the package version and the updater's
// "is this release newer" question.

#include "records/result.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace tn::config {

struct SemVer {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    std::string pre_release; // dot-separated identifiers, empty when none
    std::string build; // build metadata, ignored by precedence

    static Result<SemVer> parse(std::string_view text);
    std::string to_string() const;
};

// Precedence: numbers first, then a version with a pre-release below the same
// version without one, pre-release identifiers compared one by one (numeric
// ones as numbers and below alphanumeric ones). Build metadata is ignored, so
// two versions that differ only there compare equal.
std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
bool operator==(const SemVer& a, const SemVer& b);

} // namespace tn::config
