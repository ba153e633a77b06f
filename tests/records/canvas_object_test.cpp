// Canvas objects and everything inside them (blocks, runs, tables, drawing
// items, masks), read from parsed values and written back with sorted keys.

#include "road_outcome.h"

#include "records/json/reader.h"
#include "records/json/writer.h"
#include "records/note/canvas_object.h"

#include <gtest/gtest.h>

namespace {

using namespace tn;

// input is JSON text; expected is the compact text written back, or the message read_and_write
// returns for a failure.
struct Case {
    const char* input;
    const char* expected;
};

// Parses, reads a canvas object and writes it back compactly; a parse failure comes back as
// "parse: " plus its message, and the Unreadable cases show read failures as "error: " plus the
// message.
std::string read_and_write(const std::string& input)
{
    auto value = json::parse(input);
    if (value.is_error())
        return "parse: " + value.error().text();
    return outcome(note::read_canvas_object(*value),
        [](const note::CanvasObject& object) { return json::write_compact(note::canvas_object_to_value(object)); });
}

// Both instantiations below share this suite and its single test.
class records_canvas_object : public testing::TestWithParam<Case> { };

// The whole output text is compared, so key order, 1 versus 1.0, and every dropped or kept key all
// count.
TEST_P(records_canvas_object, ReadsAndWritesBack)
{
    EXPECT_EQ(read_and_write(GetParam().input), GetParam().expected);
}

// Kind 0 reads as "p" and 1 as "table"; a paragraph without align or indent gains "left" and 0; a
// table without borders gains true; false run flags and null colours vanish but an empty "hl"
// stays; kept keys keep their number form ("marker_x":5, the file's "pages":1); a drawing item of
// kind 2 is an arrow with head_style "arrow" and tail_style "none"; a stroke may be given as
// [kind, points, width, color]; a pdf gains gap 14.0 and its masks may be six-element arrays; a
// file's missing size becomes 0 and the largest u64 survives.
INSTANTIATE_TEST_SUITE_P(Readable, records_canvas_object,
    testing::Values(
        // Whole numbers in float fields gain ".0"; kept keys sort in among
        // the declared ones; false flags and null optionals are not written.
        Case {
            R"({"type":"text","x":10,"id":"t","y":0,"z":-5,"width":120,"blocks":[],"fit_width":true,"locked":false,"min_height":null})",
            R"({"blocks":[],"fit_width":true,"id":"t","type":"text","width":120.0,"x":10.0,"y":0.0,"z":-5})" },
        Case {
            R"({"type":"text","id":"t","x":0,"y":0,"z":0,"width":1,"locked":true,"min_height":40,"blocks":[{"kind":"p","runs":[]},{"kind":0,"bullet":"","style":2,"indent":255,"align":"center","runs":[{"text":"x","b":true,"size":12,"link":{"b":1,"a":2},"i":false,"color":null,"hl":""}]}]})",
            R"({"blocks":[{"align":"left","indent":0,"kind":"p","runs":[]},{"align":"center","bullet":"","indent":255,"kind":"p","runs":[{"b":true,"hl":"","link":{"a":2,"b":1},"size":12.0,"text":"x"}],"style":2}],"id":"t","locked":true,"min_height":40.0,"type":"text","width":1.0,"x":0.0,"y":0.0,"z":0})" },
        // A block may name its kind by index; a table's cells hold
        // paragraphs, whose "kind" is then just a kept key.
        Case {
            R"({"type":"text","id":"t","x":0,"y":0,"z":0,"width":1,"blocks":[{"kind":1,"col_widths":[100],"rows":[]}]})",
            R"({"blocks":[{"borders":true,"col_widths":[100.0],"kind":"table","rows":[]}],"id":"t","type":"text","width":1.0,"x":0.0,"y":0.0,"z":0})" },
        Case {
            R"({"type":"text","id":"t","x":0,"y":0,"z":0,"width":1,"blocks":[{"kind":"table","borders":false,"col_widths":[1.5],"rows":[{"h":1,"cells":[{"blocks":[{"kind":"p","runs":[{"text":"c","sub":true,"sup":true,"math":true}]},{"runs":[]}]}]}]}]})",
            R"({"blocks":[{"borders":false,"col_widths":[1.5],"kind":"table","rows":[{"cells":[{"blocks":[{"align":"left","indent":0,"kind":"p","runs":[{"math":true,"sub":true,"sup":true,"text":"c"}]},{"align":"left","indent":0,"runs":[]}]}],"h":1}]}],"id":"t","type":"text","width":1.0,"x":0.0,"y":0.0,"z":0})" },
        Case { R"({"type":"image","id":"i","x":1,"y":2,"z":3,"media":"m","width":4,"height":5,"join":"j"})",
            R"({"height":5.0,"id":"i","join":"j","media":"m","type":"image","width":4.0,"x":1.0,"y":2.0,"z":3})" },
        // Inside a drawing object the item's kind may be an index; its
        // undeclared keys are dropped while the object's own are kept.
        Case {
            R"({"type":"drawing","id":"d","x":0,"y":0,"z":0,"smooth":true,"item":{"kind":2,"tail":[0,0],"head":[1,1],"c1":[0,1],"c2":[1,0],"width":2,"color":"#000","smooth":true}})",
            R"({"id":"d","item":{"c1":[0.0,1.0],"c2":[1.0,0.0],"color":"#000","head":[1.0,1.0],"head_style":"arrow","kind":"arrow","tail":[0.0,0.0],"tail_style":"none","width":2.0},"smooth":true,"type":"drawing","x":0.0,"y":0.0,"z":0})" },
        Case { R"({"type":"drawing","id":"d","x":0,"y":0,"z":0,"item":["stroke",[[1,2]],3,"#f00"]})",
            R"({"id":"d","item":{"color":"#f00","kind":"stroke","points":[[1.0,2.0]],"width":3.0},"type":"drawing","x":0.0,"y":0.0,"z":0})" },
        Case {
            R"({"type":"drawing","id":"d","x":0,"y":0,"z":0,"item":{"kind":"stroke","points":[[0,0],[1,1]],"pressure":[0.5],"parts":[[[2,2]]],"highlighter":true,"opacity":0.4,"width":1,"color":"c"}})",
            R"({"id":"d","item":{"color":"c","highlighter":true,"kind":"stroke","opacity":0.4,"parts":[[[2.0,2.0]]],"points":[[0.0,0.0],[1.0,1.0]],"pressure":[0.5],"width":1.0},"type":"drawing","x":0.0,"y":0.0,"z":0})" },
        Case {
            R"({"type":"group","id":"g","x":0,"y":0,"z":0,"width":10,"paper":null,"fill":null,"collapsed":false,"marker_x":5})",
            R"({"children":[],"id":"g","marker_x":5,"type":"group","width":10.0,"x":0.0,"y":0.0,"z":0})" },
        Case {
            R"({"type":"pdf","id":"p","x":0,"y":0,"z":0,"media":"m","pages":[1,2,3],"aspects":[1],"layout":"grid","pageWidth":620,"masks":[[2,0.1,0.9,0.2,0.05,"#ffffff"],{"page":1,"x":0,"y":0,"w":1,"h":1,"color":"c","extra":1}],"numbering":null,"hideNumbers":false})",
            R"({"aspects":[1.0],"gap":14.0,"id":"p","layout":"grid","masks":[{"color":"#ffffff","h":0.05,"page":2,"w":0.2,"x":0.1,"y":0.9},{"color":"c","h":1.0,"page":1,"w":1.0,"x":0.0,"y":0.0}],"media":"m","pageWidth":620.0,"pages":[1,2,3],"type":"pdf","x":0.0,"y":0.0,"z":0})" },
        Case {
            R"({"type":"file","id":"f","x":0,"y":0,"z":0,"media":"m","name":"a.mp3","width":1,"height":2,"size":18446744073709551615,"collapsed":true,"pages":1})",
            R"({"collapsed":true,"height":2.0,"id":"f","media":"m","name":"a.mp3","pages":1,"size":18446744073709551615,"type":"file","width":1.0,"x":0.0,"y":0.0,"z":0})" },
        Case { R"({"type":"file","id":"f","x":0,"y":0,"z":0,"media":"m","name":"a","width":1,"height":2})",
            R"({"height":2.0,"id":"f","media":"m","name":"a","size":0,"type":"file","width":1.0,"x":0.0,"y":0.0,"z":0})" }));

// The argument is pasted between adjacent string literals, so each case states only the blocks
// under test inside an otherwise readable text object.
#define TEXT_OBJECT(blocks) R"({"type":"text","id":"t","x":0,"y":0,"z":0,"width":1,"blocks":)" blocks "}"
// A readable pdf object to which extra appends further keys, each starting with its own comma.
#define PDF_OBJECT(extra)                                                                                                    \
    R"({"type":"pdf","id":"p","x":0,"y":0,"z":0,"media":"m","pages":[1],"aspects":[1],"layout":"stack","pageWidth":1)" extra \
    "}"
// Wraps an item in an otherwise readable drawing object.
#define DRAWING(item) R"({"type":"drawing","id":"d","x":0,"y":0,"z":0,"item":)" item "}"

// Integer fields refuse any float, even 2.0, and 1e3 parses as the float 1000.0; 2147483648 and
// -2147483649 lie one past each end of i32; key names match exactly ("Width", "pagewidth"); null
// fails wherever a value is given, even for the optional "locked"; a mask array of 5 or of 7
// elements fails with different messages; variant indexes must satisfy 0 <= i < 2 for blocks and <
// 3 for drawing items, and a negative one is no identifier; a table inside a cell reads as a
// paragraph, hence missing "runs"; points need exactly two numbers.
INSTANTIATE_TEST_SUITE_P(Unreadable, records_canvas_object,
    testing::Values(Case { R"({"type":"text","id":"t","x":0,"y":0,"z":2.0,"width":1,"blocks":[]})",
                        "error: invalid type: floating point `2.0`, expected i32" },
        Case { R"({"type":"text","id":"t","x":0,"y":0,"z":2147483648,"width":1,"blocks":[]})",
            "error: invalid value: integer `2147483648`, expected i32" },
        Case { R"({"type":"text","id":"t","x":0,"y":0,"z":-2147483649,"width":1,"blocks":[]})",
            "error: invalid value: integer `-2147483649`, expected i32" },
        Case { R"({"type":"text","id":"t","x":0,"y":0,"z":1e3,"width":1,"blocks":[]})",
            "error: invalid type: floating point `1000.0`, expected i32" },
        Case { R"({"type":"text","id":"t","x":0,"y":0,"z":0,"width":1,"blocks":[],"locked":null})",
            "error: invalid type: null, expected a boolean" },
        Case { R"({"type":"text","x":0,"y":0,"z":0,"width":1})", "error: missing field `id`" },
        Case { R"({"type":"text","id":"t","x":0,"y":0,"z":0,"Width":1,"blocks":[]})", "error: missing field `width`" },
        Case { R"({"type":"Image"})",
            "error: unknown variant `Image`, expected one of `text`, `image`, `drawing`, `group`, `pdf`, `file`" },
        Case { R"({"type":0})", "error: invalid type: integer `0`, expected variant identifier" },
        Case { R"({"id":"x"})", "error: missing field `type`" },
        Case { R"(["text"])", "error: invalid type: sequence, expected struct TextObject" },
        Case { "5", "error: invalid type: integer `5`, expected internally tagged enum CanvasObject" },
        Case { R"("text")", "error: invalid type: string \"text\", expected internally tagged enum CanvasObject" },
        Case { R"({"type":"group","id":"g","x":0,"y":0,"z":0,"width":1,"children":null})",
            "error: invalid type: null, expected a sequence" },
        Case { R"({"type":"group","id":"g","x":0,"y":0,"z":0,"width":1,"children":[1]})",
            "error: invalid type: integer `1`, expected a string" },
        Case { R"({"type":"file","id":"f","x":0,"y":0,"z":0,"media":"m","name":"a","width":1,"height":2,"size":-1})",
            "error: invalid value: integer `-1`, expected u64" },
        Case { R"({"type":"file","id":"f","x":0,"y":0,"z":0,"media":"m","name":"a","width":1,"height":2,"size":12.5})",
            "error: invalid type: floating point `12.5`, expected u64" },
        Case { PDF_OBJECT(R"(,"gap":null)"), "error: invalid type: null, expected f64" },
        Case { PDF_OBJECT(R"(,"masks":null)"), "error: invalid type: null, expected a sequence" },
        Case { PDF_OBJECT(R"(,"masks":[{"page":3.0,"x":0,"y":0,"w":1,"h":1,"color":"c"}])"),
            "error: invalid type: floating point `3.0`, expected u32" },
        Case { PDF_OBJECT(R"(,"masks":[{"page":3,"x":0,"y":0,"w":1,"h":1}])"), "error: missing field `color`" },
        Case { PDF_OBJECT(R"(,"masks":[[2,0.1,0.9,0.2,0.05]])"),
            "error: invalid length 5, expected struct PdfMask with 6 elements" },
        Case { PDF_OBJECT(R"(,"masks":[[2,0.1,0.9,0.2,0.05,"c",1]])"),
            "error: invalid length 7, expected 6 elements in sequence" },
        Case { PDF_OBJECT(R"(,"masks":["c"])"), "error: invalid type: string \"c\", expected struct PdfMask" },
        Case {
            R"({"type":"pdf","id":"p","x":0,"y":0,"z":0,"media":"m","pages":[4294967296],"aspects":[],"layout":"s","pageWidth":1})",
            "error: invalid value: integer `4294967296`, expected u32" },
        Case {
            R"({"type":"pdf","id":"p","x":0,"y":0,"z":0,"media":"m","pages":[1],"aspects":[],"layout":"s","pagewidth":1})",
            "error: missing field `pageWidth`" },
        Case { TEXT_OBJECT(R"([{"kind":"p","runs":[{"b":true}]}])"), "error: missing field `text`" },
        Case { TEXT_OBJECT(R"([{"kind":"p","runs":[{"text":"x","b":1}]}])"),
            "error: invalid type: integer `1`, expected a boolean" },
        Case { TEXT_OBJECT(R"([{"kind":"p","runs":[{"text":"x","size":"12pt"}]}])"),
            "error: invalid type: string \"12pt\", expected f64" },
        Case {
            TEXT_OBJECT(R"([{"kind":"p","runs":["x"]}])"), "error: invalid type: string \"x\", expected struct Run" },
        Case { TEXT_OBJECT(R"([{"kind":"p","indent":256,"runs":[]}])"),
            "error: invalid value: integer `256`, expected u8" },
        Case {
            TEXT_OBJECT(R"([{"kind":"p","indent":-1,"runs":[]}])"), "error: invalid value: integer `-1`, expected u8" },
        Case { TEXT_OBJECT(R"([{"kind":"p","indent":1.5,"runs":[]}])"),
            "error: invalid type: floating point `1.5`, expected u8" },
        Case {
            TEXT_OBJECT(R"([{"kind":"p","align":null,"runs":[]}])"), "error: invalid type: null, expected a string" },
        Case { TEXT_OBJECT(R"([{"kind":"p"}])"), "error: missing field `runs`" },
        Case { TEXT_OBJECT(R"([{"kind":"P","runs":[]}])"), "error: unknown variant `P`, expected `p` or `table`" },
        Case { TEXT_OBJECT(R"([{"kind":2,"runs":[]}])"),
            "error: invalid value: integer `2`, expected variant index 0 <= i < 2" },
        Case { TEXT_OBJECT(R"([{"kind":-1,"runs":[]}])"),
            "error: invalid type: integer `-1`, expected variant identifier" },
        Case { TEXT_OBJECT(R"([{"runs":[]}])"), "error: missing field `kind`" },
        Case { TEXT_OBJECT(R"([["p"]])"), "error: invalid type: sequence, expected struct Paragraph" },
        Case { TEXT_OBJECT(R"([null])"), "error: invalid type: null, expected internally tagged enum Block" },
        Case { TEXT_OBJECT(R"([{"kind":"table","rows":[]}])"), "error: missing field `col_widths`" },
        Case { TEXT_OBJECT(R"([{"kind":"table"}])"), "error: missing field `col_widths`" },
        Case { TEXT_OBJECT(R"([{"kind":"table","col_widths":[],"rows":[{"cells":[{"blocks":[{"kind":"table"}]}]}]}])"),
            "error: missing field `runs`" },
        Case { DRAWING(R"({"kind":"stroke","points":[[1,2,3]],"width":1,"color":"c"})"),
            "error: invalid length 3, expected 2 elements in sequence" },
        Case { DRAWING(R"({"kind":"stroke","points":[[1]],"width":1,"color":"c"})"),
            "error: invalid length 1, expected an array of length 2" },
        Case { DRAWING(R"({"kind":"stroke","points":[{"x":1,"y":2}],"width":1,"color":"c"})"),
            "error: invalid type: map, expected an array of length 2" },
        Case { DRAWING(R"({"kind":3})"), "error: invalid value: integer `3`, expected variant index 0 <= i < 3" },
        Case { DRAWING(R"({"kind":"Stroke"})"),
            "error: unknown variant `Stroke`, expected one of `stroke`, `shape`, `arrow`" }));

// split_canvas_objects puts readable objects and unreadable values in two lists, each in the order
// met; "Text" in the wrong case and the bare 7 land in the second.
TEST(records_canvas_split, KeepsWhatDoesNotReadInOrder)
{
    auto values = json::parse(R"([
        {"type":"image","id":"a","x":0,"y":0,"z":0,"media":"m","width":1,"height":1},
        {"type":"Text","b":1,"a":2},
        7,
        {"type":"image","id":"b","x":0,"y":0,"z":0,"media":"m","width":1,"height":1}])");
    ASSERT_TRUE(values.is_ok());
    auto split = note::split_canvas_objects(values->as_array());
    ASSERT_EQ(split.readable.size(), 2u);
    EXPECT_EQ(std::get<note::ImageObject>(split.readable[0]).id, "a");
    EXPECT_EQ(std::get<note::ImageObject>(split.readable[1]).id, "b");
    ASSERT_EQ(split.unreadable.size(), 2u);
    // The unreadable entry is the original value, unchanged.
    EXPECT_EQ(split.unreadable[0], values->as_array()[1]);
    EXPECT_EQ(split.unreadable[1], json::Value(7));
}

// An infinite x is written as null because JSON has no infinity; reading null into that float
// field then fails, so the object comes back as unreadable, and writing it again reproduces the
// same text.
TEST(records_canvas_write, NonFiniteFloatIsWrittenAndThenKeptAsUnreadable)
{
    note::ImageObject image;
    image.id = "i";
    image.x = std::numeric_limits<double>::infinity();
    std::string text = json::write_compact(note::canvas_object_to_value(image));
    // A default ImageObject's unset fields are written with their zero values: 0.0, an empty media
    // string, and z 0.
    EXPECT_EQ(text, R"({"height":0.0,"id":"i","media":"","type":"image","width":0.0,"x":null,"y":0.0,"z":0})");
    auto again = json::parse(text);
    ASSERT_TRUE(again.is_ok());
    // Only this one value is split, so it must come back as the single unreadable entry.
    auto split = note::split_canvas_objects({ *again });
    EXPECT_TRUE(split.readable.empty());
    ASSERT_EQ(split.unreadable.size(), 1u);
    EXPECT_EQ(json::write_compact(split.unreadable[0]), text);
}

} // namespace
