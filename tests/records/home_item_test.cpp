// Home items by their three routes: home.json's text (positions, repeated
// keys refused, kind by name), a parsed value from the front end (kind by
// name), and the buffered items nested in a group (kind also by index).

#include "road_outcome.h"

#include "records/home_item.h"
#include "records/json/reader.h"
#include "records/json/text_reader.h"

#include <gtest/gtest.h>

namespace {

using namespace tn;

// Text drives read_home_item_text on a TextReader. Value parses first. Buffered reads the
// TextReader's buffered form as the items inside a group would be.
enum class Route { Text, Value, Buffered };

struct Case {
    Route route;
    const char* input;
    const char* expected;
};

std::string read_and_write(Route route, const std::string& input)
{
    switch (route) {
    case Route::Text: {
        json::TextReader reader(input);
        // finish is checked only after a successful read, so trailing text is reported only for an
        // otherwise valid item. Its error gets the same "error: " prefix outcome uses.
        auto item = read_home_item_text(reader);
        if (item.is_ok()) {
            if (auto rest = reader.finish(); rest.is_error())
                return "error: " + rest.error().text();
        }
        return outcome(item, write_home_item_compact);
    }
    case Route::Value: {
        auto value = json::parse(input);
        if (value.is_error())
            return "parse: " + value.error().text();
        return outcome(read_home_item(*value), write_home_item_compact);
    }
    case Route::Buffered: {
        json::TextReader reader(input);
        auto buffered = reader.read_buffered();
        if (buffered.is_error())
            return "parse: " + buffered.error().text();
        return outcome(read_buffered_home_item(*buffered), write_home_item_compact);
    }
    }
    // Reached only if route holds a value outside the three enumerators.
    return {};
}

class records_home_item : public testing::TestWithParam<Case> { };

TEST_P(records_home_item, ReadsAndWritesBack)
{
    EXPECT_EQ(read_and_write(GetParam().route, GetParam().input), GetParam().expected);
}

// On the Text road a repeated declared field such as path is refused. A repeated undeclared field
// like extra is skipped. On the Value road the later path wins. A kind given by index is accepted
// inside a group's items (0 notebook, 1 note) but refused at the top level of Text and Value. A
// group writes null id and false collapsed as absent. It keeps an empty gaps list and an empty id
// string. In the array form Note takes 1 element and Group 7.
INSTANTIATE_TEST_SUITE_P(Table, records_home_item,
    testing::Values(Case { Route::Text, R"({"kind":"note","path":"a","path":"b"})",
                        "error: duplicate field `path` at line 1 column 37" },
        Case { Route::Value, R"({"kind":"note","path":"a","path":"b"})", R"({"kind":"note","path":"b"})" },
        Case { Route::Text, R"({"kind":"note","kind":"note","path":"p"})",
            "error: duplicate field `kind` at line 1 column 22" },
        Case { Route::Text, R"({"path":"p","extra":[1,{"x":2}],"extra":3,"kind":"notebook"})",
            R"({"kind":"notebook","path":"p"})" },
        Case { Route::Text, R"({"kind":"group","name":"g","items":[{"kind":1,"path":"p"}]})",
            R"({"kind":"group","name":"g","items":[{"kind":"note","path":"p"}]})" },
        Case { Route::Value,
            R"({"kind":"group","name":"g","items":[{"kind":"group","name":"h","items":[{"kind":0,"path":"n"}]}]})",
            R"({"kind":"group","name":"g","items":[{"kind":"group","name":"h","items":[{"kind":"notebook","path":"n"}]}]})" },
        Case { Route::Text, R"({"kind":1,"path":"p"})",
            "error: invalid type: integer `1`, expected variant identifier at line 1 column 9" },
        Case {
            Route::Value, R"({"kind":1,"path":"p"})", "error: invalid type: integer `1`, expected variant identifier" },
        Case { Route::Buffered, R"({"kind":1,"path":"p"})", R"({"kind":"note","path":"p"})" },
        Case { Route::Text, R"({"kind":"group","name":"g","items":[{"kind":3}]})",
            "error: invalid value: integer `3`, expected variant index 0 <= i < 3 at line 1 column 48" },
        Case { Route::Text, R"({"kind":"Note","path":"p"})",
            "error: unknown variant `Note`, expected one of `notebook`, `note`, `group` at line 1 column 14" },
        Case { Route::Text, "{}", "error: missing field `kind` at line 1 column 2" },
        Case { Route::Text, "[]", "error: missing field `kind` at line 1 column 2" },
        Case { Route::Text, "5",
            "error: invalid type: integer `5`, expected internally tagged enum HomeItem at line 1 column 1" },
        Case { Route::Text, R"({"kind":"group","name":"n","items":[],"id":null,"collapsed":false,"gaps":[]})",
            R"({"kind":"group","name":"n","items":[],"gaps":[]})" },
        Case { Route::Text,
            R"({"kind":"group","name":"n","items":[],"id":"","zone":"z","collapsed":true,"pair":"q","gaps":[0,4294967295,0]})",
            R"({"kind":"group","name":"n","items":[],"id":"","zone":"z","collapsed":true,"pair":"q","gaps":[0,4294967295,0]})" },
        Case { Route::Text, R"({"kind":"group","name":"n","items":[],"collapsed":null})",
            "error: invalid type: null, expected a boolean at line 1 column 55" },
        Case { Route::Value, R"({"kind":"group","name":"n","items":[],"gaps":[-1]})",
            "error: invalid value: integer `-1`, expected u32" },
        Case { Route::Value, R"({"kind":"group","name":"n","items":[],"gaps":[4294967296]})",
            "error: invalid value: integer `4294967296`, expected u32" },
        Case { Route::Value, R"({"kind":"group","name":"n","items":[],"gaps":[1.0]})",
            "error: invalid type: floating point `1.0`, expected u32" },
        Case { Route::Value, R"({"kind":"group","name":"n","items":null})",
            "error: invalid type: null, expected a sequence" },
        Case { Route::Value, R"({"kind":"group"})", "error: missing field `name`" },
        Case { Route::Text, R"(["note","p"])", R"({"kind":"note","path":"p"})" },
        Case { Route::Text, R"(["group","n",[]])", R"({"kind":"group","name":"n","items":[]})" },
        Case { Route::Text, R"(["note"])",
            "error: invalid length 0, expected struct variant HomeItem::Note with 1 element at line 1 column 8" },
        Case { Route::Value, R"(["group","n"])",
            "error: invalid length 1, expected struct variant HomeItem::Group with 7 elements" },
        Case { Route::Value, R"(["note","p",1])", "error: invalid length 2, expected 1 element in sequence" },
        Case { Route::Value, R"(["group","n",[],null,null,false,null,null,1])",
            "error: invalid length 8, expected 7 elements in sequence" }));

TEST(records_home_item_depth, HostileNestingIsRefusedByTheTextReader)
{
    // Each repetition opens both an object and its items array, so depth grows by two per step.
    // The text is never closed, since the reader must fail before reaching the end.
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += R"({"kind":"group","name":"g","items":[)";
    json::TextReader reader(text);
    auto item = read_home_item_text(reader);
    ASSERT_TRUE(item.is_error());
    // Only the message is checked, not its position.
    EXPECT_NE(item.error().text().find("recursion limit exceeded"), std::string::npos) << item.error().text();
}

} // namespace
