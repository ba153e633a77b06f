// Notebook data: the file form (tag forced, version 0 raised to 1, nothing
// after the value), the nested records' omissions, the separators argument
// in both forms, and which cover hashes may name an icon file.

#include "support.h"

#include "records/app/notebook_data.h"

#include <gtest/gtest.h>

namespace {

using namespace tn;
using app_test::from_value;
using app_test::outcome;

// Tests the notebook data file: a new record written pretty, text read and written back to show
// what is forced, kept or dropped, the separators argument in object and array form, and the
// cover-hash check that decides whether a hash may name an icon file. The new record's four
// separator lists are written even when they are empty.
TEST(RecordsAppNotebookData, NewNotebookRecord)
{
    EXPECT_EQ(app::write_notebook_data_pretty(app::new_notebook_record()),
        "{\n"
        "  \"format\": \"tessarine-notebook\",\n"
        "  \"version\": 1,\n"
        "  \"separators\": {\n"
        "    \"name\": [],\n"
        "    \"name_desc\": [],\n"
        "    \"created\": [],\n"
        "    \"created_desc\": []\n"
        "  }\n"
        "}");
}

struct Case {
    const char* input;
    const char* expected;
};

// Used as the describe callback so that each successful read is shown in its full pretty written
// form.
std::string pretty(const app::NotebookData& data)
{
    return app::write_notebook_data_pretty(data);
}

class RecordsAppNotebookDataFile : public testing::TestWithParam<Case> { };

TEST_P(RecordsAppNotebookDataFile, ReadsAndWritesBack)
{
    EXPECT_EQ(outcome(app::read_notebook_data_text(GetParam().input), pretty), GetParam().expected);
}

// A short array form ["tag",0] reads, but a 1-element one fails against 9 fields. Whitespace after
// the value is allowed, and any other text is not. An empty description and id "sep-1" are kept,
// but an empty separator id and unknown cover or entry keys are dropped. moodle_course_id is i64,
// so -5 passes while 2^63 and 12.0 fail. version is u32, so 1.0 fails.
INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppNotebookDataFile,
    testing::Values(
        Case { R"(["tessarine-notebook",0])", "{\n  \"format\": \"tessarine-notebook\",\n  \"version\": 1\n}" },
        // Another tag reads unchanged and is written as ours; an undeclared
        // key, and null optionals, are gone.
        Case { R"({"format":"other","version":7,"description":null,"gemini_view":null,"x":{"y":1}}  
 )",
            "{\n  \"format\": \"tessarine-notebook\",\n  \"version\": 7\n}" },
        Case {
            R"({"format":"","version":1,"description":"","moodle_course_id":-5,"sort":"created","gemini_view":{},"gemini_notebook_url":"u"})",
            "{\n  \"format\": \"tessarine-notebook\",\n  \"version\": 1,\n  \"description\": \"\",\n  \"sort\": "
            "\"created\",\n"
            "  \"moodle_course_id\": -5,\n  \"gemini_notebook_url\": \"u\",\n  \"gemini_view\": {}\n}" },
        Case {
            R"({"format":"f","version":1,"cover":{"png_base64":"QUJD","hash":"0123456789abcdef","k":1},"separators":{"created":[{"after":"a","title":"T","id":""},{"after":"","id":"sep-1"}]}})",
            "{\n  \"format\": \"tessarine-notebook\",\n  \"version\": 1,\n  \"cover\": {\n    \"png_base64\": "
            "\"QUJD\",\n    \"hash\": \"0123456789abcdef\"\n  },\n"
            "  \"separators\": {\n    \"name\": [],\n    \"name_desc\": [],\n    \"created\": [\n      {\n        "
            "\"after\": \"a\",\n        \"title\": \"T\"\n      },\n"
            "      {\n        \"after\": \"\",\n        \"id\": \"sep-1\"\n      }\n    ],\n    \"created_desc\": []\n "
            " }\n}" },
        Case { R"({"format":"x","version":1} x)", "error: trailing characters at line 1 column 28" },
        Case { R"({"format":"x","version":1,"moodle_course_id":9223372036854775808})",
            "error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 64" },
        Case { R"({"format":"x","version":1,"moodle_course_id":12.0})",
            "error: invalid type: floating point `12.0`, expected i64 at line 1 column 49" },
        Case { R"({"format":"x","version":1.0})",
            "error: invalid type: floating point `1.0`, expected u32 at line 1 column 27" },
        Case { R"({"format":null,"version":1})", "error: invalid type: null, expected a string at line 1 column 14" },
        Case { R"({"version":1})", "error: missing field `format` at line 1 column 13" },
        Case { R"({"format":"x","format":"x","version":1})", "error: duplicate field `format` at line 1 column 23" },
        Case { R"({"format":"x","version":1,"cover":{"hash":"0123456789abcdef"}})",
            "error: missing field `png_base64` at line 1 column 61" },
        Case { R"({"format":"x","version":1,"separators":{"name":null}})",
            "error: invalid type: null, expected a sequence at line 1 column 51" },
        Case { R"({"format":"x","version":1,"separators":{"name":[{"after":"a","id":null}]}})",
            "error: invalid type: null, expected a string at line 1 column 70" },
        Case { R"({"format":"x","version":1,"separators":{"name":[{"id":"i"}]}})",
            "error: missing field `after` at line 1 column 58" },
        Case { R"(["tessarine-notebook"])",
            "error: invalid length 1, expected struct NotebookData with 9 elements at line 1 column 22" }));

std::string separators_compact(const app::Separators& separators)
{
    return app::write_separators_compact(separators);
}

class RecordsAppSeparatorsArgument : public testing::TestWithParam<Case> { };

TEST_P(RecordsAppSeparatorsArgument, ReadsObjectOrArray)
{
    EXPECT_EQ(from_value(GetParam().input, app::read_separators_value, separators_compact), GetParam().expected);
}

// Lists missing from the object form are written as empty. The array form fills name, name_desc,
// created and created_desc in order, may stop early, and fails at 5. An entry's array form may be
// just [after], as in [["b"]], but an empty one fails.
INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppSeparatorsArgument,
    testing::Values(
        Case { R"({"name":[{"after":"a","id":"s","title":"T"}]})",
            R"({"name":[{"after":"a","id":"s","title":"T"}],"name_desc":[],"created":[],"created_desc":[]})" },
        Case { "[]", R"({"name":[],"name_desc":[],"created":[],"created_desc":[]})" },
        Case { R"([[],[["b"]]])", R"({"name":[],"name_desc":[{"after":"b"}],"created":[],"created_desc":[]})" },
        Case { "[[],[],[],[],[]]", "error: invalid length 5, expected fewer elements in array" },
        Case { "[null]", "error: invalid type: null, expected a sequence" },
        Case { R"([[{"id":"x"}]])", "error: missing field `after`" },
        Case { R"([[[]]])", "error: invalid length 0, expected struct SeparatorEntry with 3 elements" }));

TEST(RecordsAppNotebookData, CoverHashMayNameAFileOnlyWhenItIsSixteenLowerHexDigits)
{
    EXPECT_TRUE(app::is_cover_hash("0123456789abcdef"));
    // Each string breaks the rule in a different way: empty, upper case, 15 or 17 characters, path
    // text, the non-hex "g", or a slash in the middle.
    for (const char* bad : { "", "0123456789ABCDEF", "0123456789abcde", "0123456789abcdef0", "../../etc/passwd",
             "0123456789abcdeg", "01234567/9abcdef" })
        EXPECT_FALSE(app::is_cover_hash(bad)) << bad;
}

} // namespace
