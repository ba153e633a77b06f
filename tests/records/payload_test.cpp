// The note payload and its media table: recovery-file text, command
// arguments (borrowed values) and owned values, written compact.

#include "road_outcome.h"

#include "records/json/reader.h"
#include "records/note/payload.h"

#include <gtest/gtest.h>

namespace {

using namespace tn;

// Three ways into the same reader: from text, from a parsed Value passed by reference, and from a
// parsed Value moved in.
enum class Road { Text, Value, Owned };

struct Case {
    Road road;
    std::string input;
    std::string expected;
};

// Gives one string per road so tables compare a single field; only the text road reports line and
// column in errors, and a parse failure on the other roads is marked "parse: ".
std::string read_and_write(Road road, const std::string& input)
{
    if (road == Road::Text)
        return outcome(note::read_note_payload(input), note::write_note_payload);
    auto value = json::parse(input);
    if (value.is_error())
        return "parse: " + value.error().text();
    if (road == Road::Value)
        return outcome(note::read_note_payload_value(*value), note::write_note_payload);
    return outcome(note::read_note_payload_value(std::move(*value)), note::write_note_payload);
}

// A note document whose modified time has a two-digit fraction.
const std::string doc
    = R"({"format":"tessarine-note","version":1,"meta":{"created":"2025-03-01T09:30:00Z","modified":"2025-03-01T09:30:00.25Z","app_version":"1.3.28"},"canvas":{"objects":[]}})";
// The written copy differs only in "modified": the two-digit fraction is written out to three
// digits.
const std::string doc_written
    = R"({"format":"tessarine-note","version":1,"meta":{"created":"2025-03-01T09:30:00Z","modified":"2025-03-01T09:30:00.250Z","app_version":"1.3.28"},"canvas":{"objects":[]}})";
// The seven leading members, enough for a complete payload; table rows append others after them.
const std::string seven
    = R"("path":"/n/a.note","title":"a","display_title":"a","empty_named":false,"created":"c","modified":"m","doc":)"
    + doc;
const std::string seven_written
    = R"("path":"/n/a.note","title":"a","display_title":"a","empty_named":false,"created":"c","modified":"m","doc":)"
    + doc_written;

class records_note_payload : public testing::TestWithParam<Case> { };

TEST_P(records_note_payload, ReadsAndWritesCompact)
{
    EXPECT_EQ(read_and_write(GetParam().road, GetParam().input), GetParam().expected);
}

// Absent media and read_only are written as {} and false, an empty unknown_objects and
// unrecognised members such as media_b64 are dropped, and a non-empty unknown_objects is kept with
// its object keys sorted. In media the [mime, size] array form is accepted, a repeated key keeps
// its last value, extra fields like "x" are ignored and keys come out sorted. A payload may also
// be an array of 7 to 11 elements in field order; 12 fail, with a different message on each road.
// A negative size is an invalid value, while 12.0 is an invalid type.
INSTANTIATE_TEST_SUITE_P(Table, records_note_payload,
    testing::Values(Case { Road::Text, "{" + seven + "}", "{" + seven_written + R"(,"media":{},"read_only":false})" },
        Case { Road::Value, "{" + seven + R"(,"unknown_objects":[],"media_b64":{"k":"AA=="}})",
            "{" + seven_written + R"(,"media":{},"read_only":false})" },
        Case { Road::Text,
            "{" + seven
                + R"(,"media":{"media/b.png":{"mime":"image/png","size":1},"media/a.pdf":["application/pdf",7],"media/b.png":{"size":2,"mime":"image/png","x":0}}})",
            "{" + seven_written
                + R"(,"media":{"media/a.pdf":{"mime":"application/pdf","size":7},"media/b.png":{"mime":"image/png","size":2}},"read_only":false})" },
        Case { Road::Owned, "{" + seven + R"(,"read_only":true,"unknown_objects":[{"type":"Text","b":1,"a":2},null]})",
            "{" + seven_written
                + R"(,"media":{},"read_only":true,"unknown_objects":[{"a":2,"b":1,"type":"Text"},null]})" },
        Case {
            Road::Text, R"({"read_only":null})", "error: invalid type: null, expected a boolean at line 1 column 17" },
        Case { Road::Value, "{" + seven + R"(,"read_only":null})", "error: invalid type: null, expected a boolean" },
        Case { Road::Value, "{" + seven + R"(,"media":{"k":{"mime":"m","size":-1}}})",
            "error: invalid value: integer `-1`, expected u64" },
        Case { Road::Value, "{" + seven + R"(,"media":{"k":{"mime":"m","size":12.0}}})",
            "error: invalid type: floating point `12.0`, expected u64" },
        Case { Road::Value, "{" + seven + R"(,"media":[]})", "error: invalid type: sequence, expected a map" },
        Case { Road::Text, R"({"media":{"k":{"mime":"m","mime":"n","size":1}}})",
            "error: duplicate field `mime` at line 1 column 33" },
        Case { Road::Value, R"({"path":"p"})", "error: missing field `title`" },
        Case { Road::Text, R"(["p","t","d",true,"c","m",)" + doc + "]",
            R"({"path":"p","title":"t","display_title":"d","empty_named":true,"created":"c","modified":"m","doc":)"
                + doc_written + R"(,"media":{},"read_only":false})" },
        Case { Road::Value, R"(["p","t","d",true,"c","m",)" + doc + R"(,{},false,[],null,1])",
            "error: invalid length 12, expected fewer elements in array" },
        Case { Road::Text, R"(["p","t","d",true,"c","m",)" + doc + R"(,{},false,[],null,1])",
            "error: trailing characters at line 1 column 209" },
        Case { Road::Text, R"(["p","t"])",
            "error: invalid length 2, expected struct NotePayload with 11 elements at line 1 column 9" },
        Case { Road::Value, "{" + seven + R"(,"disk_stamp":{"size":3,"modified_ns":"17","sha256":"ab"}})",
            "{" + seven_written
                + R"(,"media":{},"read_only":false,"disk_stamp":{"size":3,"modified_ns":"17","sha256":"ab"}})" },
        Case { Road::Text, R"(["p","t","d",true,"c","m",)" + doc + R"(,{},false,[],[3,"17","ab"]])",
            R"({"path":"p","title":"t","display_title":"d","empty_named":true,"created":"c","modified":"m","doc":)"
                + doc_written
                + R"(,"media":{},"read_only":false,"disk_stamp":{"size":3,"modified_ns":"17","sha256":"ab"}})" },
        Case { Road::Value, "{" + seven + R"(,"disk_stamp":{"size":3,"sha256":"ab"}})",
            "error: missing field `modified_ns`" },
        Case { Road::Text, "5", "error: invalid type: integer `5`, expected struct NotePayload at line 1 column 1" },
        Case { Road::Text, R"({"doc":{"format":"a","format":"b"}})",
            "error: duplicate field `format` at line 1 column 30" }));

// Both forms of media info read to equal values, and writing gives the object form with mime
// before size.
TEST(records_media_info, ReadsBothFormsAndWritesCompact)
{
    auto text = note::read_media_info(R"(["image/png", 3])");
    ASSERT_TRUE(text.is_ok()) << text.error().text();
    EXPECT_EQ(note::write_media_info(*text), R"({"mime":"image/png","size":3})");
    auto value = json::parse(R"({"size":3,"mime":"image/png"})");
    ASSERT_TRUE(value.is_ok());
    auto read = note::read_media_info_value(*value);
    ASSERT_TRUE(read.is_ok());
    EXPECT_EQ(*read, *text);
}

} // namespace
