// The parsed value road: what text reads to, what it writes back as, and the
// errors malformed text gives.

#include "records/json/reader.h"
#include "records/json/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using tn::json::Kind;
using tn::json::Value;

namespace {

// Pairs a JSON text with the exact compact text the writer must give after reading it, so one
// comparison covers both reading and writing.
struct RoundTrip {
    const char* input;
    const char* compact;
};

class records_json_round_trip : public testing::TestWithParam<RoundTrip> { };

TEST_P(records_json_round_trip, ReadsAndWritesCompact)
{
    auto value = tn::json::parse(GetParam().input);
    ASSERT_TRUE(value.is_ok()) << value.error().text();
    EXPECT_EQ(tn::json::write_compact(*value), GetParam().compact);
}

INSTANTIATE_TEST_SUITE_P(Table, records_json_round_trip,
    testing::Values(RoundTrip { R"({"b":1,"a":[],"c":{},"b":2})", R"({"a":[],"b":2,"c":{}})" },
        RoundTrip {
            R"({"x":10.0,"y":10,"s":"a\/\u00e9\n\u0001"})", "{\"s\":\"a/\xC3\xA9\\n\\u0001\",\"x\":10.0,\"y\":10}" },
        RoundTrip { "1e15", "1000000000000000.0" }, RoundTrip { "18446744073709551615", "18446744073709551615" },
        RoundTrip { "18446744073709551616", "1.8446744073709552e19" },
        RoundTrip { "-9223372036854775808", "-9223372036854775808" },
        RoundTrip { "-9223372036854775809", "-9.223372036854776e18" }, RoundTrip { "-0", "0" },
        RoundTrip { "-0.0", "-0.0" }, RoundTrip { "1e16", "1e16" }, RoundTrip { "0.00000015", "1.5e-7" },
        RoundTrip { "0.00001", "0.00001" }, RoundTrip { "0.000001", "1e-6" },
        RoundTrip { "9999999999999998", "9999999999999998" }, RoundTrip { "9999999999999998.0", "9999999999999998.0" },
        RoundTrip { "0.1", "0.1" }, RoundTrip { "123.456E2", "12345.6" }, RoundTrip { "1E-400", "0.0" },
        RoundTrip { "-1e-400", "-0.0" }, RoundTrip { "1.7976931348623157e308", "1.7976931348623157e308" },
        RoundTrip { "5e-324", "5e-324" },
        // Keys order by unsigned bytes: "Z" < "a" < "é".
        RoundTrip { "{\"\xC3\xA9\":1,\"a\":2,\"Z\":3}", "{\"Z\":3,\"a\":2,\"\xC3\xA9\":1}" },
        // A surrogate pair joins into one character; \u0000 survives.
        RoundTrip { R"(["\ud83d\ude00","\u0000\u001f\u007f","\b\f\r\t\"\\"])",
            "[\"\xF0\x9F\x98\x80\",\"\\u0000\\u001f\x7F\",\"\\b\\f\\r\\t\\\"\\\\\"]" },
        RoundTrip { " \n\t\r[ true , false , null ] \n", "[true,false,null]" }));

// Pairs a text the reader must refuse with its full error message, line and column included.
struct Malformed {
    const char* input;
    const char* error;
};

class records_json_malformed : public testing::TestWithParam<Malformed> { };

TEST_P(records_json_malformed, GivesTextAndPosition)
{
    auto value = tn::json::parse(GetParam().input);
    ASSERT_TRUE(value.is_error());
    EXPECT_EQ(value.error().text(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Table, records_json_malformed,
    testing::Values(Malformed { "", "EOF while parsing a value at line 1 column 0" },
        Malformed { "{\"a\":1", "EOF while parsing an object at line 1 column 6" },
        Malformed { "[1,\n2", "EOF while parsing a list at line 2 column 1" },
        Malformed { "[1,\n", "EOF while parsing a value at line 2 column 0" },
        Malformed { "{\"a\" 1}", "expected `:` at line 1 column 6" },
        Malformed { "{\"a\":1,}", "trailing comma at line 1 column 8" },
        Malformed { "[1,]", "trailing comma at line 1 column 4" },
        Malformed { "[1 2]", "expected `,` or `]` at line 1 column 4" },
        Malformed { "{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8" },
        Malformed { "{1:2}", "key must be a string at line 1 column 2" },
        Malformed { "{} x", "trailing characters at line 1 column 4" },
        Malformed { "01", "trailing characters at line 1 column 2" },
        Malformed { "tru", "EOF while parsing a value at line 1 column 3" },
        Malformed { "trux", "expected ident at line 1 column 4" },
        Malformed { "[?]", "expected value at line 1 column 2" },
        Malformed { "-x", "invalid number at line 1 column 2" },
        Malformed { "1.e5", "invalid number at line 1 column 3" },
        Malformed { "[1e400]", "number out of range at line 1 column 6" },
        Malformed { "-1e400", "number out of range at line 1 column 6" },
        Malformed { "\"a\\q\"", "invalid escape at line 1 column 4" },
        Malformed { "\"\\u12x4\"", "invalid escape at line 1 column 6" },
        Malformed { "\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3" },
        Malformed { "\"abc", "EOF while parsing a string at line 1 column 4" },
        Malformed { "\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 7" },
        Malformed { "\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13" },
        Malformed { "\"\\udc00\"", "lone trailing surrogate in hex escape at line 1 column 7" },
        // Bad UTF-8: a stray continuation byte, an overlong "/", an encoded
        // surrogate, a sequence cut short. Columns count characters.
        Malformed { "\"\xC3\xA9\x80\"", "invalid unicode code point at line 1 column 3" },
        Malformed { "\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2" },
        Malformed { "\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 2" },
        Malformed { "\"\xE2\x82\"", "invalid unicode code point at line 1 column 2" },
        Malformed { "\xEF\xBB\xBF{}", "expected value at line 1 column 1" }));

// Builds levels opening brackets followed by as many closing ones, so nested(3) is "[[[]]]".
std::string nested(int levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

TEST(records_json_depth, ReadsDeepestAllowedAndRefusesOneMore)
{
    auto deepest = tn::json::parse(nested(127));
    ASSERT_TRUE(deepest.is_ok()) << deepest.error().text();
    EXPECT_EQ(tn::json::write_compact(*deepest), nested(127));

    // The 128th opening bracket is refused at its own column, so depth is checked as each
    // container opens rather than after reading.
    auto too_deep = tn::json::parse(nested(128));
    ASSERT_TRUE(too_deep.is_error());
    EXPECT_EQ(too_deep.error().text(), "recursion limit exceeded at line 1 column 128");

    // An object counts toward the same depth: 127 brackets then "{" at column 128 fails exactly
    // like a 128th bracket.
    auto objects = tn::json::parse(std::string(127, '[') + "{\"a\":1}" + std::string(127, ']'));
    ASSERT_TRUE(objects.is_error());
    EXPECT_EQ(objects.error().text(), "recursion limit exceeded at line 1 column 128");
}

TEST(records_json_depth, HostileNestingFailsWithoutCrashing)
{
    // With 100000 unclosed brackets the error still comes at column 128, long before end of input,
    // so reading stops descending once the limit is hit.
    auto hostile = tn::json::parse(std::string(100000, '['));
    ASSERT_TRUE(hostile.is_error());
    EXPECT_EQ(hostile.error().text(), "recursion limit exceeded at line 1 column 128");
    // Here the key check fires first: the second "{" sits at column 2 where a string key is
    // expected, so depth never passes 2.
    auto braces = tn::json::parse(std::string(100000, '{'));
    ASSERT_TRUE(braces.is_error());
    EXPECT_EQ(braces.error().text(), "key must be a string at line 1 column 2");
}

TEST(records_json_value, KeepsNumberKinds)
{
    // Non-negative integers read as Unsigned and negative ones as Signed, while any fraction or
    // exponent (even 1e2), or an integer too big for 64 bits, gives Float; -0 has no fraction, so
    // it reads as Unsigned.
    auto value = tn::json::parse(R"([10, 10.0, -3, 1e2, 18446744073709551616, -0])");
    ASSERT_TRUE(value.is_ok());
    const auto& items = value->as_array();
    EXPECT_EQ(items[0].kind(), Kind::Unsigned);
    EXPECT_EQ(items[1].kind(), Kind::Float);
    EXPECT_EQ(items[2].kind(), Kind::Signed);
    EXPECT_EQ(items[3].kind(), Kind::Float);
    EXPECT_EQ(items[4].kind(), Kind::Float);
    EXPECT_EQ(items[5].kind(), Kind::Unsigned);
    // Equality compares kinds as well as numbers, so integer 10 differs from float 10.0, yet an
    // int and a uint64_t holding 5 compare equal.
    EXPECT_NE(items[0], items[1]);
    EXPECT_EQ(Value(5), Value(uint64_t(5)));
    EXPECT_EQ(Value(-5).as_number(), -5.0);
}

TEST(records_json_value, ObjectStaysSortedAndUnique)
{
    // set adds a key or replaces its value, so the second "a" turns 2 into 5 instead of adding a
    // member; iteration runs in unsigned byte order, "B" (0x42) before "a" (0x61) before "b", with
    // the multi-byte key last.
    tn::json::Object object;
    object.set("b", 1);
    object.set("a", 2);
    object.set("\xC3\xA9", 3);
    object.set("B", 4);
    object.set("a", 5);
    std::string keys;
    for (const auto& [key, value] : object)
        keys += key + ",";
    EXPECT_EQ(keys, "B,a,b,\xC3\xA9,");
    ASSERT_NE(object.find("a"), nullptr);
    EXPECT_EQ(*object.find("a"), Value(5));
    // erase reports whether a member was removed: true the first time, false once "b" is gone,
    // leaving 3 members.
    EXPECT_TRUE(object.erase("b"));
    EXPECT_FALSE(object.erase("b"));
    EXPECT_EQ(object.find("b"), nullptr);
    EXPECT_EQ(object.size(), 3u);

    // A Value holding an object forwards find to it; on a non-object value find gives nullptr
    // instead of failing.
    Value holder(object);
    EXPECT_EQ(holder.find("B"), object.find("B") ? holder.find("B") : nullptr);
    EXPECT_EQ(*holder.find("B"), Value(4));
    EXPECT_EQ(Value(1).find("B"), nullptr);
}

TEST(records_json_value, DescribesUnexpectedValues)
{
    // These phrases are what type errors in records quote, as in "invalid type: null, expected a
    // boolean": integers of either sign read "integer", floats keep ".0" or exponent form, arrays
    // are "sequence" and objects "map".
    EXPECT_EQ(describe_unexpected(Value()), "null");
    EXPECT_EQ(describe_unexpected(Value(true)), "boolean `true`");
    EXPECT_EQ(describe_unexpected(Value(false)), "boolean `false`");
    EXPECT_EQ(describe_unexpected(Value(5)), "integer `5`");
    EXPECT_EQ(describe_unexpected(Value(-5)), "integer `-5`");
    EXPECT_EQ(describe_unexpected(Value(1.5)), "floating point `1.5`");
    EXPECT_EQ(describe_unexpected(Value(1.0)), "floating point `1.0`");
    EXPECT_EQ(describe_unexpected(Value(1e20)), "floating point `1e20`");
    EXPECT_EQ(describe_unexpected(Value("a")), "string \"a\"");
    EXPECT_EQ(describe_unexpected(Value(tn::json::Array {})), "sequence");
    EXPECT_EQ(describe_unexpected(Value(tn::json::Object {})), "map");
}

TEST(records_json_writer, PrettyForm)
{
    // Pretty form indents by two spaces, puts ": " after keys, keeps empty containers on one line
    // as {} or [], and adds no final newline.
    auto small = tn::json::parse(R"({"a":[1,{}],"b":[]})");
    ASSERT_TRUE(small.is_ok());
    EXPECT_EQ(tn::json::write_pretty(*small), "{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"b\": []\n}");

    auto value = tn::json::parse(R"({"a":[1,{}],"b":[],"c":{"d":"e"}})");
    ASSERT_TRUE(value.is_ok());
    EXPECT_EQ(tn::json::write_pretty(*value),
        "{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"b\": [],\n  \"c\": {\n    \"d\": \"e\"\n  }\n}");
    EXPECT_EQ(tn::json::write_pretty(Value(1.0)), "1.0");
}

TEST(records_json_writer, NeverWritesWhatCannotBeRead)
{
    // The literal is split because "\xFFb" would read b as a further hex digit; the split keeps
    // 0xFF and b as separate bytes, and 0xC3 is left as a cut sequence at the end.
    tn::json::Array items { Value(std::numeric_limits<double>::infinity()), Value(std::nan("")),
        Value(std::string("a\xFF"
                          "b\xC3")) };
    // Infinity and NaN have no JSON form and are written as null, and each invalid UTF-8 piece
    // becomes one replacement character, so the output parses again, as checked below.
    std::string text = tn::json::write_compact(Value(items));
    EXPECT_EQ(text,
        "[null,null,\"a\xEF\xBF\xBD"
        "b\xEF\xBF\xBD\"]");
    EXPECT_TRUE(tn::json::parse(text).is_ok());
}

TEST(records_json_writer, StreamingWriterMatchesValueWriter)
{
    // Writer emits members in call order ("z" before "a"), unlike Object, which sorts; the same
    // calls run in both styles and must match hand-written text.
    for (auto style : { tn::json::Writer::Style::Compact, tn::json::Writer::Style::Pretty }) {
        tn::json::Writer writer(style);
        writer.begin_object();
        writer.key("z");
        writer.number(uint64_t(1));
        writer.key("a");
        writer.begin_array();
        writer.number(2.0);
        writer.begin_object();
        writer.end_object();
        writer.string("x");
        writer.end_array();
        writer.key("m");
        // value() embeds a whole Value at the writer's current indentation and style; the literal
        // is well formed, so the parse result is dereferenced directly.
        writer.value(*tn::json::parse(R"({"k":[true,null]})"));
        writer.end_object();
        std::string expected = style == tn::json::Writer::Style::Compact
            ? R"({"z":1,"a":[2.0,{},"x"],"m":{"k":[true,null]}})"
            : "{\n  \"z\": 1,\n  \"a\": [\n    2.0,\n    {},\n    \"x\"\n  ],\n  \"m\": {\n    \"k\": [\n      true,\n "
              "     null\n    ]\n  }\n}";
        EXPECT_EQ(writer.text(), expected);
    }
}

} // namespace
