/*
 * Checks the TOTP helpers: code generation against known SHA-1 vectors, Base32 decoding, parsing
 * keys typed by hand or given as otpauth links, the 30-second window count and form-query
 * splitting. Each table-driven test prints its input on failure.
 */
#include "src/totp/form_query.h"
#include "src/totp/totp.h"

#include <gtest/gtest.h>

namespace tn::totp {
namespace {

// The error text parse_totp_key gives when the key letters do not decode.
constexpr auto kNotAKey = "That doesn't look like a TOTP key. It should be letters A\u2013Z and digits 2\u20137.";

TEST(Totp, ReproducesTheSha1TestVectors)
{
    // The 20-byte key "12345678901234567890" in Base32; last six digits of the published vectors.
    const std::string key = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
    struct Case {
        uint64_t t;
        const char* code;
    };
    for (Case c : { Case { 59, "287082" }, Case { 1111111109, "081804" }, Case { 1111111111, "050471" },
             Case { 1234567890, "005924" }, Case { 2000000000, "279037" }, Case { 20000000000, "353130" } }) {
        auto code = totp_code(key, c.t);
        ASSERT_TRUE(code) << c.t;
        EXPECT_EQ(code.value(), c.code) << c.t;
    }
    // '1' is outside the Base32 alphabet, so totp_code itself refuses the key.
    EXPECT_EQ(totp_code("GEZ1", 59).error().text(), "Invalid TOTP key.");
}

TEST(Totp, Base32DecodesFiveBitsPerLetterAndRefusesOthers)
{
    EXPECT_EQ(base32_decode("MZXW6YTBOI").value(), "foobar");
    EXPECT_EQ(base32_decode("").value(), "");
    // Lowercase, padding and the digits 0, 1, 8 and 9 are all refused by the bare decoder, unlike
    // parse_totp_key.
    for (const char* bad : { "mzxw", "MZXW6===", "AB0C", "AB1C", "AB8C", "AB9C" })
        EXPECT_FALSE(base32_decode(bad)) << bad;
}

TEST(Totp, KeysAreReadFromTypingAndFromLinks)
{
    struct Case {
        const char* input;
        const char* key; // or the error text
        bool ok;
    };
    // parse_totp_key drops spaces, hyphens, padding and Unicode spaces and uppercases the rest;
    // the link scheme is matched case-insensitively, digits must be exactly "6", and with two
    // secret parameters the key kept is the one from the second.
    const Case cases[] = {
        { "jbsw y3dp-ehpk 3pxp==", "JBFHX9CSUMMI2IFV", true },
        { "\u00a0 JBSWY3DP\u3000EHPK3PXP\t", "JBFHX9CSUMMI2IFV", true },
        { "JBSWY3DPEHPK3PX", kNotAKey, false }, // 9 bytes
        { "JBSWY3DPEHPK3P0P", kNotAKey, false },
        { "OTPAUTH://TOTP/a?secret=JBFHX9CSUMMI2IFV&algorithm=SHA1&digits=6&period=30", "JBFHX9CSUMMI2IFV", true },
        { "otpauth://totp/a?secret=jbsw+y3dp&secret=JBFHX9CSUMMI2IFV", "JBFHX9CSUMMI2IFV", true },
        { "otpauth://hotp/a?secret=JBFHX9CSUMMI2IFV", "Only time-based (TOTP) codes are supported.", false },
        { "otpauth://totp/a?digits=06&secret=JBFHX9CSUMMI2IFV", "Only 6-digit codes are supported.", false },
        { "otpauth://totp/a?secret=JBFHX9CSUMMI2IFV&digits=8", "Only 6-digit codes are supported.", false },
        { "otpauth://totp/a?period=60&secret=JBFHX9CSUMMI2IFV", "Only 30-second codes are supported.", false },
        { "otpauth://totp/a?algorithm=SHA256&secret=JBFHX9CSUMMI2IFV",
            "This key uses an algorithm Tessarine does not support.", false },
        { "otpauth://totp/a?issuer=x", "The authenticator link has no key.", false },
        { "otpauth://totp/a?secret=", kNotAKey, false },
        { "otpauth://[x", "That authenticator link could not be read.", false },
    };
    for (const Case& c : cases) {
        auto key = parse_totp_key(c.input);
        ASSERT_EQ(bool(key), c.ok) << c.input;
        EXPECT_EQ(c.ok ? key.value() : key.error().text(), c.key) << c.input;
    }
}

TEST(Totp, WindowCountsTheSecondsLeft)
{
    struct Case {
        int64_t now;
        uint64_t step;
        uint64_t left;
    };
    // left is 30 minus now mod 30 and step is now / 30: 1111111109 gives step 37037036 with
    // remainder 29, so 1 second is left.
    for (Case c : { Case { 0, 0, 30 }, Case { 29, 0, 1 }, Case { 30, 1, 30 }, Case { 1111111109, 37037036, 1 } }) {
        auto window = totp_window([&]() -> Result<int64_t> { return c.now; });
        ASSERT_TRUE(window);
        EXPECT_EQ(window.value().step, c.step);
        EXPECT_EQ(window.value().left, c.left);
    }
    // A negative clock reading is an error.
    EXPECT_FALSE(totp_window([]() -> Result<int64_t> { return int64_t(-1); }));
}

TEST(Totp, FormPairsDecodeEscapesAndPlus)
{
    // The empty segment between && yields no pair, so four remain; + becomes a space and %7B%7D
    // decodes to braces, while the bad escape %zz is kept as written.
    auto pairs = form_pairs("d1=x&&d=%7B%7D+a&d=zz&e=%zz");
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[1].first, "d");
    EXPECT_EQ(pairs[1].second, "{} a");
    EXPECT_EQ(pairs[3].second, "%zz");
}

} // namespace
} // namespace tn::totp
