/*
 * Checks two decoders against one encoder: every string of 0 to 299 bytes survives a round trip,
 * and a table sets what each decoder accepts. The canonical decoder also refuses text whose unused
 * bits before the padding are not zero ("TR==" and "TWF="), where the lenient one ignores them.
 * Both refuse missing or misplaced padding, blanks, and padded groups joined together.
 */
#include "records/text/base64.h"

#include <gtest/gtest.h>

namespace tn::text {
namespace {

TEST(Base64, DecodesWhatItEncodesAndRefusesBadText)
{
    std::string bytes;
    // Each string is checked before its next byte is added, so lengths 0 to 299 cover every
    // remainder modulo 3.
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(base64_decode_canonical(base64_encode(bytes)).value(), bytes) << i;
        // i * 37 is cut to a char; 37 is odd, so the first 256 bytes are all different values.
        bytes += static_cast<char>(i * 37);
    }
    struct Case {
        const char* text;
        const char* lenient; // nullptr: refused
        const char* canonical;
    };
    const Case cases[] = {
        { "", "", "" },
        { "TWE=", "Ma", "Ma" },
        { "TQ==", "M", "M" },
        { "TR==", "M", nullptr },
        { "TWF=", "Ma", nullptr },
        { "TWE", nullptr, nullptr },
        { "TW=E", nullptr, nullptr },
        { "T===", nullptr, nullptr },
        { "====", nullptr, nullptr },
        { "TW E", nullptr, nullptr },
        { "TWE=TWE=", nullptr, nullptr },
    };
    for (const Case& c : cases) {
        auto lenient = base64_decode(c.text);
        auto canonical = base64_decode_canonical(c.text);
        EXPECT_EQ(bool(lenient), c.lenient != nullptr) << c.text;
        if (lenient && c.lenient)
            EXPECT_EQ(lenient.value(), c.lenient) << c.text;
        EXPECT_EQ(bool(canonical), c.canonical != nullptr) << c.text;
        if (canonical && c.canonical)
            EXPECT_EQ(canonical.value(), c.canonical) << c.text;
    }
}

} // namespace
} // namespace tn::text
