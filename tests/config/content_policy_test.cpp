/*
 * Pins the exact content security policy the config layer produces and how
 * policy_with_script_hashes extends it. Policies are split on '; ' and then on single spaces. The
 * tests therefore depend on that exact separator and on having none after the last directive.
 */
#include "config/content_policy.h"
#include "config/update_server.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace tn::config;

namespace {

// Splits on every occurrence of the separator and keeps empty pieces, so a leading, trailing or
// doubled separator shows up as an empty part. Text without the separator yields one part; 'a; b'
// split on '; ' gives 'a' and 'b'.
std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + separator.size();
    }
}

} // namespace

TEST(ConfigPolicy, SevenDirectivesInOrder)
{
    std::string policy = content_security_policy();
    std::vector<std::string> directives = split(policy, "; ");
    ASSERT_EQ(directives.size(), 7u) << policy;
    EXPECT_EQ(policy.back(), ':'); // "font-src 'self' data:" ends it, no separator after the last

    const char* names[]
        = { "default-src", "script-src", "connect-src", "img-src", "media-src", "style-src", "font-src" };
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(directives[i].substr(0, directives[i].find(' ')), names[i]);

    EXPECT_EQ(directives[0], "default-src 'self'");
    EXPECT_EQ(directives[1], "script-src 'self' 'wasm-unsafe-eval'");
    // The update host comes from update_server rather than being written out, so this check
    // follows whatever host that returns.
    EXPECT_EQ(
        directives[2], "connect-src 'self' https://" + std::string(update_host()) + " https: tnmedia://localhost");
    EXPECT_EQ(directives[4], "media-src 'self' blob: tnmedia://localhost");
    EXPECT_EQ(directives[5], "style-src 'self' 'unsafe-inline'");
    EXPECT_EQ(directives[6], "font-src 'self' data:");
}

TEST(ConfigPolicy, ImageSourcesEndWithTenGifOrigins)
{
    // Index 3 is img-src. Splitting it on spaces puts the directive name first, so the first seven
    // parts are the name plus six fixed sources, and the rest are the gif origins.
    std::vector<std::string> sources = split(split(content_security_policy(), "; ")[3], " ");
    std::vector<std::string> own(sources.begin(), sources.begin() + 7);
    EXPECT_EQ(own,
        (std::vector<std::string> {
            "img-src", "'self'", "data:", "blob:", "asset:", "asset://localhost", "tnmedia://localhost" }));

    std::vector<std::string> gifs(sources.begin() + 7, sources.end());
    ASSERT_EQ(gifs.size(), 10u);
    ASSERT_EQ(gif_media_origins().size(), 10u);
    std::set<std::string> distinct;
    for (size_t i = 0; i < gifs.size(); ++i) {
        EXPECT_EQ(gifs[i], gif_media_origins()[i]);
        EXPECT_EQ(gifs[i].rfind("https://", 0), 0u) << gifs[i];
        EXPECT_EQ(gifs[i].find('/', 8), std::string::npos) << gifs[i] << " is an origin, not an address";
        distinct.insert(gifs[i]);
    }
    // The set catches a repeated origin, which the positional comparison alone would accept.
    EXPECT_EQ(distinct.size(), 10u);
}

TEST(ConfigPolicy, HashesJoinScriptSrcOnly)
{
    std::string policy = content_security_policy();
    std::vector<std::string_view> scripts = { "'sha256-AAA='", "'sha256-BBB='" };
    std::vector<std::string_view> inline_hashes = { "'sha256-CCC='", "'sha256-AAA='" };

    std::vector<std::string> before = split(policy, "; ");
    // 'sha256-AAA=' is in both lists but appears once in the result. File hashes come first in
    // their order, then inline hashes, with repeats dropped.
    std::vector<std::string> after = split(policy_with_script_hashes(policy, scripts, inline_hashes), "; ");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[1], "script-src 'self' 'wasm-unsafe-eval' 'sha256-AAA=' 'sha256-BBB=' 'sha256-CCC='");
    for (size_t i = 0; i < before.size(); ++i) {
        if (i != 1) {
            EXPECT_EQ(after[i], before[i]);
        }
    }

    EXPECT_EQ(policy_with_script_hashes(policy, {}, {}), policy);
    // A source the directive already names is not repeated.
    EXPECT_EQ(
        policy_with_script_hashes("script-src 'sha256-AAA='", scripts, {}), "script-src 'sha256-AAA=' 'sha256-BBB='");
    // Only the first script-src counts in a browser, so only it grows.
    EXPECT_EQ(policy_with_script_hashes("script-src 'self'; script-src 'none'", scripts, {}),
        "script-src 'self' 'sha256-AAA=' 'sha256-BBB='; script-src 'none'");
    // Without a script-src directive the policy is returned unchanged; no directive is added.
    EXPECT_EQ(policy_with_script_hashes("default-src 'self'", scripts, {}), "default-src 'self'");
}
