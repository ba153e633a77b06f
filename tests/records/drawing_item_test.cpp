// Drawing items on their two roads: standalone (a parsed value, kinds by name
// only, as the Markdown import reads them) and buffered (inside a drawing
// object, kinds also by index, repeated keys seen).

#include "road_outcome.h"

#include "records/json/reader.h"
#include "records/json/text_reader.h"
#include "records/json/writer.h"
#include "records/note/drawing.h"

#include <gtest/gtest.h>

namespace {

using namespace tn;

// Standalone parses to a value and calls read_drawing_item. Buffered keeps TextReader's buffered
// form and calls read_buffered_drawing_item.
enum class Road { Standalone, Buffered };

struct Case {
    Road road;
    const char* input;
    const char* expected;
};

// Writes through drawing_item_to_value and the compact writer. As the table shows, keys come out
// sorted and f64 members as floats, e.g. width 3 as 3.0.
std::string written(const note::DrawingItem& item)
{
    return json::write_compact(note::drawing_item_to_value(item));
}

// Input that fails to parse returns a "parse: " prefix. Only the drawing reader's own refusals
// begin with "error: ".
std::string read_and_write(Road road, const std::string& input)
{
    if (road == Road::Standalone) {
        auto value = json::parse(input);
        if (value.is_error())
            return "parse: " + value.error().text();
        return outcome(note::read_drawing_item(*value), written);
    }
    // Buffered straight from text, so that repeated keys survive to the reader.
    json::TextReader reader(input);
    auto buffered = reader.read_buffered();
    if (buffered.is_error())
        return "parse: " + buffered.error().text();
    // The buffered reader reports no position, so Buffered rows expect errors without a line and
    // column.
    return outcome(note::read_buffered_drawing_item(*buffered), written);
}

class records_drawing_item : public testing::TestWithParam<Case> { };

TEST_P(records_drawing_item, ReadsAndWritesBack)
{
    EXPECT_EQ(read_and_write(GetParam().road, GetParam().input), GetParam().expected);
}

// Kind given as the index 2. The Standalone row refuses it as a variant identifier. The Buffered
// row reads it as the third name in the list `stroke`, `shape`, `arrow`, that is arrow.
constexpr const char* arrow_with_index
    = R"({"kind":2,"tail":[0,0],"head":[1,1],"c1":[0,1],"c2":[1,0],"width":2,"color":"#000"})";

// Members given as null, false or an empty list are absent from the written form. An arrow gains
// head_style "arrow" and tail_style "none". In the array form the length counts the elements after
// the kind. ["shape","rect",1,2] has 3 where Shape needs 6, and Stroke needs 7. On the Buffered
// road, "fill":1 fails its type before the repeat is seen. "fill":null followed by "fill":"x" is
// still a duplicate. Kind 3 is past the last index, 2.
INSTANTIATE_TEST_SUITE_P(Table, records_drawing_item,
    testing::Values(
        Case { Road::Standalone,
            R"({"kind":"stroke","points":[],"width":3,"color":"#000","smooth":true,"opacity":null,"highlighter":false,"pressure":[],"parts":[]})",
            R"({"color":"#000","kind":"stroke","points":[],"width":3.0})" },
        Case { Road::Standalone,
            R"({"kind":"arrow","tail":[0,0],"head":[1,1],"c1":[0,1],"c2":[1,0],"width":2,"color":"c","body":"double","shaft":[[5,5]]})",
            R"({"body":"double","c1":[0.0,1.0],"c2":[1.0,0.0],"color":"c","head":[1.0,1.0],"head_style":"arrow","kind":"arrow","shaft":[[5.0,5.0]],"tail":[0.0,0.0],"tail_style":"none","width":2.0})" },
        Case { Road::Standalone, R"({"kind":"shape","shape":"rect","w":1,"h":2,"width":3,"color":"c","fill":null})",
            R"({"color":"c","h":2.0,"kind":"shape","shape":"rect","w":1.0,"width":3.0})" },
        Case { Road::Standalone, arrow_with_index, "error: invalid type: integer `2`, expected variant identifier" },
        Case { Road::Buffered, arrow_with_index,
            R"({"c1":[0.0,1.0],"c2":[1.0,0.0],"color":"#000","head":[1.0,1.0],"head_style":"arrow","kind":"arrow","tail":[0.0,0.0],"tail_style":"none","width":2.0})" },
        Case { Road::Standalone, R"({"kind":"Stroke"})",
            "error: unknown variant `Stroke`, expected one of `stroke`, `shape`, `arrow`" },
        Case { Road::Standalone, R"({"points":[]})", "error: missing field `kind`" },
        Case { Road::Standalone, "[]", "error: missing field `kind`" },
        Case { Road::Standalone, "5", "error: invalid type: integer `5`, expected internally tagged enum DrawingItem" },
        Case { Road::Standalone, R"({"kind":"stroke","points":[],"width":1})", "error: missing field `color`" },
        Case { Road::Standalone, R"({"kind":"stroke"})", "error: missing field `points`" },
        // Faults in the members present come before absent members; a parsed
        // value meets "color" before "width".
        Case {
            Road::Standalone, R"({"kind":"stroke","width":"w"})", "error: invalid type: string \"w\", expected f64" },
        Case { Road::Standalone, R"({"kind":"stroke","width":"w","color":5})",
            "error: invalid type: integer `5`, expected a string" },
        Case { Road::Standalone, R"({"kind":"stroke","points":[],"width":1,"color":"c","highlighter":null})",
            "error: invalid type: null, expected a boolean" },
        Case { Road::Standalone, R"({"kind":"stroke","points":[],"width":1,"color":"c","pressure":null})",
            "error: invalid type: null, expected a sequence" },
        // The array form: the rest goes to the kind as buffered data, also for
        // a standalone item.
        Case { Road::Standalone, R"(["shape","rect",1,2,3,"#000"])",
            R"({"color":"#000","h":2.0,"kind":"shape","shape":"rect","w":1.0,"width":3.0})" },
        Case { Road::Standalone, R"(["stroke",[[0,0]],1,"c",true,null,[0.5],[]])",
            R"({"color":"c","highlighter":true,"kind":"stroke","points":[[0.0,0.0]],"pressure":[0.5],"width":1.0})" },
        Case { Road::Standalone, R"(["shape","rect",1,2])",
            "error: invalid length 3, expected struct variant DrawingItem::Shape with 6 elements" },
        Case { Road::Standalone, R"(["stroke",[[0,0]]])",
            "error: invalid length 1, expected struct variant DrawingItem::Stroke with 7 elements" },
        Case { Road::Standalone, R"(["stroke",[],1,"c",false,null,[],[],"surplus"])",
            "error: invalid length 8, expected 7 elements in sequence" },
        Case { Road::Buffered, R"(["arrow",[0,0],[1,1],[0,1],[1,0],2,"c","full","arrow",null,[],1])",
            "error: invalid length 11, expected 10 elements in sequence" },
        Case { Road::Buffered, R"({"kind":"stroke","kind":"stroke","points":[],"width":1,"color":"c"})",
            "error: duplicate field `kind`" },
        Case { Road::Buffered, R"({"kind":"shape","shape":"r","w":1,"w":2,"h":1,"width":1,"color":"c"})",
            "error: duplicate field `w`" },
        Case { Road::Buffered, R"({"kind":"shape","shape":"r","w":1,"h":1,"width":1,"color":"c","fill":1,"fill":null})",
            "error: invalid type: integer `1`, expected a string" },
        Case { Road::Buffered,
            R"({"kind":"shape","shape":"r","w":1,"h":1,"width":1,"color":"c","fill":null,"fill":"x"})",
            "error: duplicate field `fill`" },
        Case {
            Road::Buffered, R"({"kind":3})", "error: invalid value: integer `3`, expected variant index 0 <= i < 3" },
        Case { Road::Buffered, R"({"kind":1.0})",
            "error: invalid type: floating point `1.0`, expected variant identifier" },
        Case { Road::Buffered, R"({"kind":"stroke","points":[[1,2,3]],"width":1,"color":"c"})",
            "error: invalid length 3, expected 2 elements in sequence" }));

// The clone must share no storage with the original, down to the nested parts lists.
TEST(records_drawing_item_clone, CopyIsIndependent)
{
    auto value = json::parse(R"({"kind":"stroke","points":[[1,2]],"width":1,"color":"c","parts":[[[3,4]]]})");
    ASSERT_TRUE(value.is_ok());
    auto item = note::read_drawing_item(*value);
    ASSERT_TRUE(item.is_ok());
    note::DrawingItem copy = note::clone_drawing_item(*item);
    // std::get throws if the copy is not a Stroke. The parsed kind is stroke, so both items hold
    // that alternative.
    std::get<note::Stroke>(copy).points[0].x = 99;
    std::get<note::Stroke>(copy).parts[0][0].y = 99;
    EXPECT_EQ(std::get<note::Stroke>(*item).points[0].x, 1.0);
    EXPECT_EQ(std::get<note::Stroke>(*item).parts[0][0].y, 4.0);
}

} // namespace
