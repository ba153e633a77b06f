/*
 * Checks how Args::read turns a JSON body into typed arguments for a command spec: which values
 * each argument type accepts, the exact text of each refusal, and what happens with absent, null,
 * unknown and bytes input. spec_with builds a one-off spec named probe_cmd from key and
 * type-string pairs, and each test reads a body against such a spec.
 */
#include "records/json/reader.h"
#include "src/commands/arguments.h"

#include <gtest/gtest.h>

namespace tn::commands {
namespace {

CommandSpec spec_with(std::vector<std::pair<std::string, std::string>> keys)
{
    CommandSpec spec;
    spec.name = "probe_cmd";
    for (auto& [key, type] : keys)
        spec.args.push_back(ArgSpec { key, parse_arg_type(type).release_value() });
    return spec;
}

struct ArgumentCase {
    const char* type;
    const char* body;
    const char* error; // empty when the body reads
};

class CommandsArgumentTypes : public ::testing::TestWithParam<ArgumentCase> { };

TEST_P(CommandsArgumentTypes, ReadsOrNamesTheReason)
{
    const ArgumentCase& c = GetParam();
    auto spec = spec_with({ { "v", c.type } });
    auto body = json::parse(c.body);
    ASSERT_TRUE(body) << body.error().text();
    auto args = Args::read(spec, body.release_value());
    // Every failure text carries the same prefix naming the key and the command, followed by the
    // reason from the table.
    if (std::string(c.error).empty()) {
        EXPECT_TRUE(args) << args.error().text();
    } else {
        ASSERT_FALSE(args);
        EXPECT_EQ(args.error().text(), std::string("invalid args `v` for command `probe_cmd`: ") + c.error);
    }
}

// i32 accepts its lowest value but not one past its highest, and refuses 1.0 as a floating type
// even though it is whole. f64 takes the integer 3. A missing required key gets its own message,
// while an optional type reads null and absence alike. A list is refused with its first element of
// the wrong type named.
INSTANTIATE_TEST_SUITE_P(Table, CommandsArgumentTypes,
    ::testing::Values(ArgumentCase { "i32", R"({"v":-2147483648})", "" },
        ArgumentCase { "i32", R"({"v":2147483648})", "invalid value: integer `2147483648`, expected i32" },
        ArgumentCase { "i32", R"({"v":1.5})", "invalid type: floating point `1.5`, expected i32" },
        ArgumentCase { "i32", R"({"v":1.0})", "invalid type: floating point `1.0`, expected i32" },
        ArgumentCase { "u32", R"({"v":4294967295})", "" },
        ArgumentCase { "u32", R"({"v":-1})", "invalid value: integer `-1`, expected u32" },
        ArgumentCase { "u64", R"({"v":18446744073709551615})", "" },
        ArgumentCase { "i64", R"({"v":-9223372036854775808})", "" }, ArgumentCase { "f64", R"({"v":3})", "" },
        ArgumentCase { "f64", R"({"v":"3"})", "invalid type: string \"3\", expected f64" },
        ArgumentCase { "string", R"({"v":true})", "invalid type: boolean `true`, expected a string" },
        ArgumentCase { "string", R"({"v":null})", "invalid type: null, expected a string" },
        ArgumentCase { "string", R"({})", "command probe_cmd missing required key v" },
        ArgumentCase { "string?", R"({"v":null})", "" }, ArgumentCase { "string?", R"({})", "" },
        ArgumentCase { "bool", R"({"v":"yes"})", "invalid type: string \"yes\", expected a boolean" },
        ArgumentCase { "string[]", R"({"v":["a",1]})", "invalid type: integer `1`, expected a string" },
        ArgumentCase { "string[]", R"({"v":"a"})", "invalid type: string \"a\", expected a sequence" },
        ArgumentCase { "json", R"({"v":null})", "" },
        ArgumentCase { "record:Bounds", R"({"v":null})", "invalid type: null, expected struct Bounds" }));

TEST(CommandsArguments, FirstFailingKeyIsTheOnlyOneNamed)
{
    auto spec = spec_with({ { "x", "i32" }, { "y", "i32" }, { "width", "u32" } });
    auto args = Args::read(spec, json::parse(R"({"x":1.5,"y":0,"width":-1})").release_value());
    ASSERT_FALSE(args);
    // Both x and width are bad, yet only x appears: reading stops at the first failing key in spec
    // order.
    EXPECT_NE(args.error().text().find("`x`"), std::string::npos);
    EXPECT_EQ(args.error().text().find("`width`"), std::string::npos);
}

TEST(CommandsArguments, BytesBodyIsRefusedForKeyedArguments)
{
    auto spec = spec_with({ { "path", "string" } });
    // A raw byte body has no keys to read, so a spec with keyed arguments refuses it.
    auto args = Args::read(spec, Bytes { 1, 2, 3 });
    ASSERT_FALSE(args);
    EXPECT_EQ(args.error().text(),
        "invalid args `path` for command `probe_cmd`: command probe_cmd expected a value for key path but the IPC "
        "call used a bytes payload");
}

TEST(CommandsArguments, OptionalNullAndAbsentReadAlike)
{
    auto spec = spec_with({ { "name", "string?" }, { "flag", "bool?" } });
    auto from_null = Args::read(spec, json::parse(R"({"name":null,"flag":null})").release_value());
    auto from_absent = Args::read(spec, json::parse("{}").release_value());
    ASSERT_TRUE(from_null && from_absent);
    EXPECT_EQ(from_null->optional_string("name"), std::nullopt);
    EXPECT_EQ(from_absent->optional_boolean("flag"), std::nullopt);
}

TEST(CommandsArguments, UnknownKeysAreIgnoredAndValuesKeepTheirWidth)
{
    auto spec = spec_with({ { "x", "i32" }, { "n", "u64" }, { "list", "string[]" } });
    // The key other, with nested content, is ignored. n keeps the full u64 maximum, which neither
    // a signed 64-bit integer nor a double holds exactly.
    auto args = Args::read(spec,
        json::parse(R"({"x":-7,"n":18446744073709551615,"list":["a","b"],"other":{"deep":[1]}})").release_value());
    ASSERT_TRUE(args) << args.error().text();
    EXPECT_EQ(args->i32("x"), -7);
    EXPECT_EQ(args->u64("n"), 18446744073709551615ull);
    EXPECT_EQ(args->strings("list"), (std::vector<std::string> { "a", "b" }));
}

} // namespace
} // namespace tn::commands
