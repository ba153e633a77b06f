/*
 * Checks the codec helpers the config layer relies on. Brotli must round-trip at several quality
 * levels. It must refuse any stream whose decoded size differs from the size the caller passes in.
 * Base64 and the script-hash formatter must match published vectors. Decompression takes the
 * expected length as its second argument, so every call passes the original size with the
 * compressed bytes.
 */
#include "config/asset_codec.h"
#include "records/text/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace tn::config;

namespace {

// Fills a string of the requested size with bytes from a seeded Mersenne Twister, keeping only the
// low eight bits of each draw. The fixed seed gives the same data on every run, and such data
// barely compresses, which gives the codec its hardest input.
std::string random_bytes(size_t size, unsigned seed)
{
    std::mt19937 engine(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(engine() & 0xff);
    return bytes;
}

} // namespace

TEST(ConfigCodec, BrotliRoundTrip)
{
    std::string text;
    // Two thousand near-identical lines, each holding a multi-byte UTF-8 character, give highly
    // repetitive text that should shrink far below a tenth of its size.
    for (int i = 0; i < 2000; ++i)
        text += "export const line" + std::to_string(i) + " = \"Tessarine \xE2\x80\x94 note\";\n";
    // The inputs are empty, one byte, embedded NUL and 0xff bytes, repetitive text, and 300000
    // incompressible bytes. The NUL case is built with an explicit length of 3, or the NULs would
    // be cut off.
    const std::string inputs[] = { "", "a", std::string("\0\xff\0", 3), text, random_bytes(300000, 7) };
    // Qualities 0, 5 and 9 sample the accepted range; 12 and -1 are refused in the next test.
    for (int quality : { 0, 5, 9 }) {
        for (const std::string& input : inputs) {
            auto compressed = brotli_compress(input, quality);
            ASSERT_TRUE(compressed.is_ok()) << compressed.error().text();
            auto back = brotli_decompress(compressed.value(), input.size());
            ASSERT_TRUE(back.is_ok()) << back.error().text();
            EXPECT_EQ(back.value(), input) << "quality " << quality << ", " << input.size() << " bytes";
        }
    }
    // Text compresses; the check above alone would pass for a copy.
    EXPECT_LT(brotli_compress(text, 9).value().size(), text.size() / 10);
}

TEST(ConfigCodec, BrotliRefusesWrongSizeAndDamage)
{
    std::string input = "the quick brown fox jumps over the lazy dog, twice: the quick brown fox";
    std::string compressed = brotli_compress(input, 9).value();

    // The error texts below embed counts, so the input length is pinned first. Asking for 70
    // reports that the stream holds more; asking for 76 reports 71 against 76.
    ASSERT_EQ(input.size(), 71u);
    auto shorter = brotli_decompress(compressed, input.size() - 1);
    ASSERT_TRUE(shorter.is_error());
    EXPECT_EQ(shorter.error().text(), "Brotli stream holds more than the expected 70 bytes");
    auto longer = brotli_decompress(compressed, input.size() + 5);
    ASSERT_TRUE(longer.is_error());
    EXPECT_EQ(longer.error().text(), "Brotli stream holds 71 bytes, expected 76");

    // A stream cut in half is reported as ending early rather than as damage. One appended byte
    // must also be refused, so decoding has to consume all of its input.
    auto truncated = brotli_decompress(compressed.substr(0, compressed.size() / 2), input.size());
    ASSERT_TRUE(truncated.is_error());
    EXPECT_EQ(truncated.error().text(), "Brotli stream ends early");
    auto trailing = brotli_decompress(compressed + "x", input.size());
    ASSERT_TRUE(trailing.is_error());
    EXPECT_EQ(trailing.error().text(), "Brotli stream followed by extra bytes");
    auto garbage = brotli_decompress("not brotli at all, just text", 28);
    ASSERT_TRUE(garbage.is_error());
    // Only the prefix is fixed, since the text in parentheses comes from the decoder. rfind from
    // position 0 returns 0 only when the prefix starts the string.
    EXPECT_EQ(garbage.error().text().rfind("damaged Brotli stream (", 0), 0u) << garbage.error().text();
    EXPECT_TRUE(brotli_compress(input, 12).is_error());
    EXPECT_TRUE(brotli_compress(input, -1).is_error());
}

TEST(ConfigCodec, Base64AndScriptHashes)
{
    // RFC 4648 test vectors.
    const std::pair<const char*, const char*> vectors[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
    };
    // The vectors cover zero, one and two '=' padding characters, and each is checked in both
    // directions.
    for (auto [plain, encoded] : vectors) {
        EXPECT_EQ(tn::text::base64_encode(plain), encoded) << plain;
        auto decoded = tn::text::base64_decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(decoded.value(), plain);
    }
    // Each bad input breaks one rule: a short group, data after padding, too much padding, a
    // character outside the alphabet, and padding at the start.
    for (const char* bad : { "Zg=", "Zg=a", "Z===", "Zm9v!A==", "=Zg=" })
        EXPECT_TRUE(tn::text::base64_decode(bad).is_error()) << bad;

    // SHA-256 of the empty input and of "abc", as published.
    EXPECT_EQ(script_hash_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
    // script_hash_source wraps the base64 digest in single quotes behind a 'sha256-' prefix, the
    // form a script-src source takes.
    EXPECT_EQ(script_hash_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
    // sha256 returns the raw 32-byte digest, not text.
    EXPECT_EQ(sha256("abc").size(), 32u);
}
