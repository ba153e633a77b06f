// Search index files and PDF page texts: every entry member written, the
// map's later entry winning, and page numbers as decimal keys in numeric
// order.

#include "support.h"

#include "records/app/search_index.h"

#include <gtest/gtest.h>

namespace {

using namespace tn;
using app_test::outcome;

struct Case {
    const char* input;
    const char* expected;
};

class RecordsAppNotebookIndex : public testing::TestWithParam<Case> { };

TEST_P(RecordsAppNotebookIndex, ReadsAndWritesBack)
{
    EXPECT_EQ(
        outcome(app::read_notebook_index(GetParam().input), app::write_notebook_index_compact), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppNotebookIndex,
    testing::Values(
        Case { R"({"notes":{"a.note":{"mtime":5,"title":"a","text":"t"}}})",
            R"({"notes":{"a.note":{"mtime":5,"title":"a","text":"t","pdf":[],"pdf_done":false,"pdf_gen":0}}})" },
        Case { R"({"notes":{}})", R"({"notes":{}})" },
        Case {
            R"({"notes":{"b":[1,"b","x",[["k",4294967295,"p"]],true,3],"a":{"mtime":1,"title":"a","text":"1"},"a":{"mtime":2,"title":"a","text":"2","other":null}}})",
            R"({"notes":{"a":{"mtime":2,"title":"a","text":"2","pdf":[],"pdf_done":false,"pdf_gen":0},"b":{"mtime":1,"title":"b","text":"x","pdf":[{"key":"k","page":4294967295,"text":"p"}],"pdf_done":true,"pdf_gen":3}}})" },
        Case { R"({"notes":{"a":{"mtime":1,"text":"t"}}})", "error: missing field `title` at line 1 column 36" },
        Case { R"({"notes":{"a":{"mtime":1,"title":"a","text":"t","pdf":[{"key":"k","page":4294967296,"text":""}]}}})",
            "error: invalid value: integer `4294967296`, expected u32 at line 1 column 83" },
        Case { R"({"notes":{"a":{"mtime":1,"title":"a","text":"t","pdf":null}}})",
            "error: invalid type: null, expected a sequence at line 1 column 58" },
        Case { R"({"notes":{"a":{"mtime":-1,"title":"a","text":"t"}}})",
            "error: invalid value: integer `-1`, expected u64 at line 1 column 25" },
        Case { R"({})", "error: missing field `notes` at line 1 column 2" }));

class RecordsAppPageTexts : public testing::TestWithParam<Case> { };

TEST_P(RecordsAppPageTexts, ReadsAndWritesBack)
{
    EXPECT_EQ(outcome(app::read_page_texts(GetParam().input), app::write_page_texts_compact), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppPageTexts,
    testing::Values(Case { R"({"10":"x","9":"y"})", R"({"9":"y","10":"x"})" },
        Case { R"({"007":"a","7":"b","4294967295":"c"})", R"({"7":"b","4294967295":"c"})" }, Case { "{}", "{}" },
        Case {
            R"({"4294967296":"x"})", "error: invalid value: string \"4294967296\", expected u32 at line 1 column 14" },
        Case { R"({"-1":"x"})", "error: invalid value: string \"-1\", expected u32 at line 1 column 6" },
        Case { R"({"one":"x"})", "error: invalid value: string \"one\", expected u32 at line 1 column 7" },
        Case { R"({"1":2})", "error: invalid type: integer `2`, expected a string at line 1 column 6" },
        Case { R"(["x"])", "error: invalid type: sequence, expected a map at line 1 column 5" }));

} // namespace
