/*
 * Tests SemVer parsing, printing and ordering. Versions compare by numeric major, minor and patch.
 * A pre-release sorts below its release, and build metadata is printed back but ignored in
 * comparisons.
 */
#include "config/semver.h"

#include <gtest/gtest.h>

#include <compare>
#include <ostream>
#include <string>

using tn::config::SemVer;

namespace tn::config {
// Readable failure messages.
void PrintTo(const SemVer& version, std::ostream* out)
{
    *out << version.to_string();
}
}

namespace {

// Parses the text; on failure it records a test failure and returns a default SemVer. A bad
// literal thus fails the test without stopping the comparisons that follow.
SemVer parsed(const std::string& text)
{
    auto version = SemVer::parse(text);
    EXPECT_TRUE(version.is_ok()) << text << ": " << (version.is_ok() ? "" : version.error().text());
    return version.is_ok() ? version.value() : SemVer {};
}

} // namespace

TEST(ConfigSemVer, ReadsEveryPart)
{
    SemVer version = parsed("1.3.28-rc.1+build.7");
    EXPECT_EQ(version.major, 1u);
    EXPECT_EQ(version.minor, 3u);
    EXPECT_EQ(version.patch, 28u);
    EXPECT_EQ(version.pre_release, "rc.1");
    EXPECT_EQ(version.build, "build.7");
    EXPECT_EQ(version.to_string(), "1.3.28-rc.1+build.7");
    // The largest 64-bit value still parses as a major number; one more is refused below.
    EXPECT_EQ(parsed("18446744073709551615.0.0").major, UINT64_MAX);
}

TEST(ConfigSemVer, UpdateCheckAgainstThePackageVersion)
{
    SemVer running = parsed("1.3.28");
    EXPECT_GT(parsed("1.3.29"), running);
    EXPECT_GT(parsed("1.4.0"), running);
    EXPECT_GT(parsed("2.0.0"), running);
    EXPECT_FALSE(parsed("1.3.28") > running);
    // A pre-release of the running version ranks below it, so it is not an update.
    EXPECT_LT(parsed("1.3.28-rc.1"), running);
    EXPECT_LT(parsed("1.3.9"), running); // numbers, not text
    EXPECT_GT(parsed("1.10.0"), parsed("1.9.0"));
}

// The precedence chain from the semantic versioning rules, each below the next.
TEST(ConfigSemVer, PreReleasePrecedenceChain)
{
    const char* chain[] = { "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
        "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0" };
    // Both operators are checked for each neighbouring pair. Numeric identifiers compare by value
    // (beta.2 below beta.11), and with equal leading identifiers the longer list ranks higher.
    for (size_t i = 0; i + 1 < std::size(chain); ++i) {
        EXPECT_LT(parsed(chain[i]), parsed(chain[i + 1])) << chain[i] << " < " << chain[i + 1];
        EXPECT_GT(parsed(chain[i + 1]), parsed(chain[i])) << chain[i + 1] << " > " << chain[i];
    }
}

TEST(ConfigSemVer, BuildMetadataDoesNotOrder)
{
    // Equality ignores build metadata too, not only ordering.
    EXPECT_EQ(parsed("1.3.28+a"), parsed("1.3.28+b"));
    EXPECT_EQ(parsed("1.3.28+a") <=> parsed("1.3.28"), std::strong_ordering::equal);
}

TEST(ConfigSemVer, RefusesMalformedVersions)
{
    // The bad list covers a missing part and an extra part. It covers leading zeros in numbers or
    // numeric pre-release identifiers, and empty identifiers. It also covers a 'v' prefix, an
    // underscore, a leading space and overflow past 64 bits.
    const char* bad[] = { "", "1.3", "1.3.28.1", "01.3.28", "1.03.28", "1.3.x", "1..28", "v1.3.28", "1.3.28-",
        "1.3.28-01", "1.3.28-a..b", "1.3.28+", "1.3.28+a_b", " 1.3.28", "18446744073709551616.0.0" };
    for (const char* text : bad)
        EXPECT_TRUE(SemVer::parse(text).is_error()) << '"' << text << '"';
    // Leading zeros are fine in build metadata and in alphanumeric pre-release identifiers.
    EXPECT_TRUE(SemVer::parse("1.3.28-0a+001").is_ok());
}
