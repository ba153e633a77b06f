// Command argument records on the value road: keys met in byte order (so a
// bad value is reported before a missing key), complete array forms, and
// the stamp list and geometry block read from text.

#include "support.h"

#include "records/app/args.h"
#include "records/json/writer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace tn;
using app_test::from_value;
using app_test::outcome;

// Tests how the app's argument records read from already-parsed JSON values. Each reader is
// checked by feeding it JSON text and comparing one line of output: the record described field by
// field on success, or "error: " plus the reader's reason on failure. The Table fixture pairs a
// reader with the describe overload that matches its record type, and each suite fixes the reader
// type. The last two tests take raw text instead, so their errors carry a line and column.
struct Case {
    const char* input;
    const char* expected;
};

std::string opt(const std::optional<std::string>& text)
{
    // A present title is quoted and an absent one prints none, so a null titleHeader and a missing
    // one give the same "none".
    return text ? "\"" + *text + "\"" : "none";
}

std::string describe(const app::ExportArgs& a)
{
    std::ostringstream out;
    // The bools go in without std::boolalpha, so they print as 1 or 0; that is why the expected
    // strings read "1 none 0 0".
    out << a.note_path << ' ' << a.dest << ' ' << a.format << ' ' << a.page_numbers << ' ' << opt(a.title_header) << ' '
        << a.export_date << ' ' << a.geometry_block;
    return out.str();
}

std::string describe(const app::ExportMergedArgs& a)
{
    std::ostringstream out;
    out << a.note_paths.size() << " notes, headers ";
    if (!a.title_headers)
        out << "none";
    // Iterating a std::map yields keys in sorted order, so input {"/b":"B","/a":"A"} prints
    // "/a=A;/b=B;". When the map is absent, value_or supplies an empty map and nothing follows
    // "none".
    for (const auto& [path, header] : a.title_headers.value_or(std::map<std::string, std::string> {}))
        out << path << '=' << header << ';';
    return out.str();
}

std::string describe(const app::RenderAreaArgs& a)
{
    std::ostringstream out;
    // The objects are copied into a json::Array so that the whole list is written as one JSON
    // value, keeping each element as it was read (an object and a bare 7 in the first case). x and
    // h go through the JSON writer, so 10 prints as "10.0"; y and w are not printed.
    json::Array objects(a.objects.begin(), a.objects.end());
    out << json::write_compact(json::Value(objects)) << ' ' << json::write_compact(json::Value(a.x)) << ' '
        << json::write_compact(json::Value(a.h)) << " dpi "
        << (a.dpi ? json::write_compact(json::Value(*a.dpi)) : "none") << " key " << opt(a.note_key) << " engine "
        << (a.engine_only ? (*a.engine_only ? "true" : "false") : "none");
    return out.str();
}

std::string describe(const app::Bounds& b)
{
    std::ostringstream out;
    // Plain stream formatting drops trailing zeros, so 1 prints as "1" and 2.5 as "2.5", unlike
    // the JSON-written fields above.
    out << b.x << ',' << b.y << ',' << b.w << ',' << b.h;
    return out.str();
}

std::string describe(const std::vector<app::DetectedItem>& items)
{
    std::string out;
    // Only a true ignored flag adds ":ignored" before the separator, so an entry that is not
    // ignored ends "kind:path:name;".
    for (const auto& item : items)
        out += item.kind + ":" + item.path + ":" + item.name + (item.ignored ? ":ignored;" : ";");
    return out;
}

std::string describe(const std::vector<app::MediaSource>& items)
{
    std::string out;
    for (const auto& item : items)
        out += item.key + "=" + item.name + ";";
    return out;
}

std::string describe(const app::Stamp& s)
{
    std::ostringstream out;
    // clip is indexed from 0 to 3; the stamp cases show the reader accepts only exactly four
    // entries.
    out << s.sheet << ' ' << s.key << ' ' << s.page << ' ' << s.x << ',' << s.y << ',' << s.w << ',' << s.h << " clip "
        << s.clip[0] << ',' << s.clip[1] << ',' << s.clip[2] << ',' << s.clip[3];
    return out.str();
}

std::string describe(const std::vector<app::Stamp>& stamps)
{
    std::string out;
    for (const auto& stamp : stamps)
        out += describe(stamp) + ";";
    return out;
}

std::string describe(const app::GeoFile& geo)
{
    json::Array objects(geo.objects.begin(), geo.objects.end());
    return json::write_compact(json::Value(objects));
}

// Read is the reader's function-pointer type. check hands the reader and the current case's input
// to from_value and compares the described result with the expected text.
template<typename Read>
class Table : public testing::TestWithParam<Case> {
protected:
    void check(Read read)
    {
        // describe is an overload set, so it cannot be passed directly; the generic lambda picks
        // the overload from the record's type at each call.
        EXPECT_EQ(from_value(GetParam().input, read, [](const auto& record) { return describe(record); }),
            GetParam().expected);
    }
};

using ExportRead = decltype(&app::read_export_args_value);
class RecordsAppExportArgs : public Table<ExportRead> { };
TEST_P(RecordsAppExportArgs, Reads)
{
    check(app::read_export_args_value);
}

// The unknown key "other" is ignored. In the fourth case the error names dest's 2, not notePath's
// 1, because dest sorts first. In the fifth, both dest and notePath are missing but notePath is
// named, so missing keys follow field order rather than byte order. The array form needs all 7
// positions, titleHeader included: 6 fails on the struct's count and 8 fails as too many.
INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppExportArgs,
    testing::Values(
        Case {
            R"({"notePath":"/a.note","dest":"/a.pdf","format":"pdf","pageNumbers":true,"exportDate":false,"geometryBlock":false,"other":[]})",
            "/a.note /a.pdf pdf 1 none 0 0" },
        Case {
            R"({"notePath":"n","dest":"d","format":"md","pageNumbers":false,"titleHeader":null,"exportDate":true,"geometryBlock":true})",
            "n d md 0 none 1 1" },
        Case {
            R"({"notePath":"n","dest":"d","format":"md","pageNumbers":false,"titleHeader":"T","exportDate":true,"geometryBlock":true})",
            "n d md 0 \"T\" 1 1" },
        Case { R"({"format":"pdf","notePath":1,"dest":2})", "error: invalid type: integer `2`, expected a string" },
        Case { R"({"format":"pdf"})", "error: missing field `notePath`" },
        Case { R"({"notePath":"n","dest":"d","format":"pdf","pageNumbers":true,"geometryBlock":false})",
            "error: missing field `exportDate`" },
        Case { R"({"pageNumbers":1})", "error: invalid type: integer `1`, expected a boolean" },
        Case { R"({"pageNumbers":"true"})", "error: invalid type: string \"true\", expected a boolean" },
        Case { R"({"pageNumbers":null})", "error: invalid type: null, expected a boolean" },
        Case { R"(["n","d","pdf",true,null,false,true])", "n d pdf 1 none 0 1" },
        Case { R"(["n","d","pdf",true,null,false])",
            "error: invalid length 6, expected struct ExportArgs with 7 elements" },
        Case {
            R"(["n","d","pdf",true,null,false,true,1])", "error: invalid length 8, expected fewer elements in array" },
        Case { "null", "error: invalid type: null, expected struct ExportArgs" }));

using MergedRead = decltype(&app::read_export_merged_args_value);
class RecordsAppExportMergedArgs : public Table<MergedRead> { };
TEST_P(RecordsAppExportMergedArgs, Reads)
{
    check(app::read_export_merged_args_value);
}

// A null titleHeaders prints "none". The map's values must be strings, so both a null value and an
// integer value are rejected, and an array in place of the map is refused.
INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppExportMergedArgs,
    testing::Values(
        Case {
            R"({"notePaths":[],"dest":"d","format":"pdf","pageNumbers":true,"titleHeaders":null,"exportDate":false,"geometryBlock":false})",
            "0 notes, headers none" },
        Case {
            R"({"notePaths":["/b","/a"],"dest":"d","format":"pdf","pageNumbers":true,"titleHeaders":{"/b":"B","/a":"A"},"exportDate":false,"geometryBlock":false})",
            "2 notes, headers /a=A;/b=B;" },
        Case { R"({"titleHeaders":["x"]})", "error: invalid type: sequence, expected a map" },
        Case { R"({"titleHeaders":{"/a":null}})", "error: invalid type: null, expected a string" },
        Case { R"({"titleHeaders":{"/a":3}})", "error: invalid type: integer `3`, expected a string" }));

using AreaRead = decltype(&app::read_render_area_args_value);
class RecordsAppRenderAreaArgs : public Table<AreaRead> { };
TEST_P(RecordsAppRenderAreaArgs, Reads)
{
    check(app::read_render_area_args_value);
}

// An explicit null engineOnly reads the same as a missing one. The array form has 8 positions:
// objects, x, y, w, h, then the three optionals; dropping the last one fails with "7 ... 8
// elements". Numbers given as strings are refused with "expected f64".
INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppRenderAreaArgs,
    testing::Values(Case { R"({"objects":[{"type":"x","z":1.0},7],"x":10,"y":0,"w":1,"h":2.5})",
                        R"([{"type":"x","z":1.0},7] 10.0 2.5 dpi none key none engine none)" },
        Case { R"({"objects":[],"x":0,"y":0,"w":1,"h":1,"dpi":144,"noteKey":"k","engineOnly":false})",
            "[] 0.0 1.0 dpi 144.0 key \"k\" engine false" },
        Case {
            R"({"objects":[],"x":0,"y":0,"w":1,"h":1,"engineOnly":null})", "[] 0.0 1.0 dpi none key none engine none" },
        Case { R"([[],0,0,1,1,null,null,true])", "[] 0.0 1.0 dpi none key none engine true" },
        Case { R"([[],0,0,1,1,null,null])", "error: invalid length 7, expected struct RenderAreaArgs with 8 elements" },
        Case { R"({"objects":{},"x":0,"y":0,"w":1,"h":1})", "error: invalid type: map, expected a sequence" },
        Case { R"({"objects":[],"x":"0","y":0,"w":1,"h":1})", "error: invalid type: string \"0\", expected f64" }));

using BoundsRead = decltype(&app::read_bounds_value);
class RecordsAppBounds : public Table<BoundsRead> { };
TEST_P(RecordsAppBounds, Reads)
{
    check(app::read_bounds_value);
}

// The extra key "z" is ignored. The array form takes x, y, w, h in that order and needs all four.
// With one key missing, the error names that key, x or h.
INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppBounds,
    testing::Values(Case { R"({"x":1,"y":2.5,"w":3,"h":4,"z":"anything"})", "1,2.5,3,4" },
        Case { "[1,2,3,4]", "1,2,3,4" },
        Case { "[1,2,3]", "error: invalid length 3, expected struct Bounds with 4 elements" },
        Case { R"({"y":2,"w":3,"h":4})", "error: missing field `x`" },
        Case { R"({"x":1,"y":2,"w":3})", "error: missing field `h`" }));

using DetectedRead = decltype(&app::read_detected_items_value);
class RecordsAppDetectedItems : public Table<DetectedRead> { };
TEST_P(RecordsAppDetectedItems, Reads)
{
    check(app::read_detected_items_value);
}

// A single list may mix the object and array forms of an item. The extra "checked" key is ignored.
// The array form is kind, path, name, ignored, and a 3-long array fails. A null item or a
// top-level map is rejected.
INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppDetectedItems,
    testing::Values(Case { "[]", "" },
        Case { R"([{"kind":"notebook","path":"/n","name":"N","ignored":false,"checked":true},["thing","/t","T",true]])",
            "notebook:/n:N;thing:/t:T:ignored;" },
        Case { R"([{"kind":"note","path":"/n","name":"N","ignored":false},null])",
            "error: invalid type: null, expected struct DetectedItem" },
        Case { R"([["note","/n","N"]])", "error: invalid length 3, expected struct DetectedItem with 4 elements" },
        Case { R"({"kind":"note"})", "error: invalid type: map, expected a sequence" }));

using SourcesRead = decltype(&app::read_media_sources_value);
class RecordsAppMediaSources : public Table<SourcesRead> { };
TEST_P(RecordsAppMediaSources, Reads)
{
    check(app::read_media_sources_value);
}

// The array form puts key before name, so ["k2","b.png"] gives key k2; the object form accepts its
// keys in any order.
INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppMediaSources,
    testing::Values(Case { R"([{"name":"a.pdf","key":"k1"},["k2","b.png"]])", "k1=a.pdf;k2=b.png;" },
        Case { R"([{"key":"k1"}])", "error: missing field `name`" },
        Case { R"([{"key":"k1","name":5}])", "error: invalid type: integer `5`, expected a string" }));

using StampRead = decltype(&app::read_stamp_value);
class RecordsAppStamp : public Table<StampRead> { };
TEST_P(RecordsAppStamp, Reads)
{
    check(app::read_stamp_value);
}

// page is read as u32, so 4294967295 (the largest u32) passes and one more fails. sheet is read as
// u64, so a fraction or a negative is refused. clip must hold exactly 4 entries: 3 fails as too
// short and 5 as too many.
INSTANTIATE_TEST_SUITE_P(Cases, RecordsAppStamp,
    testing::Values(Case { R"({"sheet":2,"key":"m","page":4294967295,"x":1,"y":2,"w":3,"h":4,"clip":[0,0,10,20]})",
                        "2 m 4294967295 1,2,3,4 clip 0,0,10,20" },
        Case { R"({"sheet":0,"key":"m","page":1,"x":1,"y":2,"w":3,"h":4,"clip":[0,0,1]})",
            "error: invalid length 3, expected an array of length 4" },
        Case { R"({"clip":[0,0,1,2,3]})", "error: invalid length 5, expected fewer elements in array" },
        Case { R"({"sheet":1.5})", "error: invalid type: floating point `1.5`, expected u64" },
        Case { R"({"sheet":-1})", "error: invalid value: integer `-1`, expected u64" },
        Case { R"({"page":4294967296})", "error: invalid value: integer `4294967296`, expected u32" }));

// read_stamps parses text, so unlike the value cases above every error ends with a line and
// column. The second stamp uses the array form: sheet, key, page, x, y, w, h, clip.
TEST(RecordsAppStamps, ListFromText)
{
    auto describe_list = [](const std::vector<app::Stamp>& stamps) { return describe(stamps); };
    EXPECT_EQ(
        outcome(
            app::read_stamps(
                R"([{"sheet":0,"key":"m","page":1,"x":1,"y":2,"w":3,"h":4,"clip":[0,0,5,6]},[1,"n",2,0,0,1,1,[1,1,1,1]]])"),
            describe_list),
        "0 m 1 1,2,3,4 clip 0,0,5,6;1 n 2 0,0,1,1 clip 1,1,1,1;");
    // A repeated key is an error on this road, reported at the column where the duplicate is
    // found.
    EXPECT_EQ(outcome(app::read_stamps(R"([{"sheet":0,"sheet":1}])"), describe_list),
        "error: duplicate field `sheet` at line 1 column 20");
    EXPECT_EQ(outcome(app::read_stamps(R"([{"sheet":0,"key":"m","page":1,"x":1,"y":2,"w":3,"h":4,"clip":[0,0,1]}])"),
                  describe_list),
        "error: invalid length 3, expected an array of length 4 at line 1 column 69");
    EXPECT_EQ(outcome(app::read_stamps(R"([{"sheet":0,"key":"m","page":1,"x":1,"y":2,"w":3,"h":4}])"), describe_list),
        "error: missing field `clip` at line 1 column 55");
}

// Only objects survive: v and defaults are dropped. Each object's keys come back sorted, so
// {"b":1,"a":2} is written as {"a":2,"b":1}. A missing objects key and the empty array form both
// give "[]". A repeated objects key fails, and text that is not JSON fails at column 1.
TEST(RecordsAppGeoFile, ReadsOnlyObjects)
{
    auto text = [](const app::GeoFile& geo) { return describe(geo); };
    EXPECT_EQ(
        outcome(app::read_geo_file(R"({"v":1,"defaults":{"font":"f","size":12},"objects":[{"b":1,"a":2},3]})"), text),
        R"([{"a":2,"b":1},3])");
    EXPECT_EQ(outcome(app::read_geo_file(R"({"v":1,"defaults":{}})"), text), "[]");
    EXPECT_EQ(outcome(app::read_geo_file("[]"), text), "[]");
    EXPECT_EQ(outcome(app::read_geo_file(R"({"objects":[],"objects":[]})"), text),
        "error: duplicate field `objects` at line 1 column 24");
    EXPECT_EQ(outcome(app::read_geo_file("geometry"), text), "error: expected value at line 1 column 1");
}

} // namespace
