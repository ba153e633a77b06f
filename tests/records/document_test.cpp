// The note document on its roads (note.json's text, a borrowed or an owned
// parsed value), its two written forms, and the mixed fixture's round trip.

#include "road_outcome.h"

#include "records/json/reader.h"
#include "records/note/document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace tn;

// Road picks how read_and_write reaches the reader. Text hands raw text to read_note_document.
// Value parses first and passes the value by const reference. Owned parses first and moves the
// value in. The same input can then be checked on each road.
enum class Road { Text, Value, Owned };

// One table row. expected is either the compact document text or a string beginning "error: ".
// Rows on the Text road also end their errors with a line and column.
struct Case {
    Road road;
    std::string input;
    std::string expected;
};

// JSON that does not parse at all on the Value and Owned roads returns a "parse: " prefix, not
// "error: ". A row can therefore tell a syntax failure from a refusal by the note reader.
std::string read_and_write(Road road, const std::string& input)
{
    if (road == Road::Text)
        return outcome(note::read_note_document(input), note::write_note_document_compact);
    auto value = json::parse(input);
    if (value.is_error())
        return "parse: " + value.error().text();
    if (road == Road::Value)
        return outcome(note::read_note_document_value(*value), note::write_note_document_compact);
    // The move leaves value's contents unspecified, so value is not touched again after this call.
    return outcome(note::read_note_document_value(std::move(*value)), note::write_note_document_compact);
}

// A complete meta member. It is spliced in by document() and also by the Value row whose keys
// arrive out of order.
const std::string meta
    = R"("meta":{"created":"2025-03-01T09:30:00Z","modified":"2025-03-01T09:30:00Z","app_version":"1.3.28"})";

// more goes just before the closing brace, so a non-empty more must start with a comma. The
// table's columns depend on this exact length. document(R"({"objects":[]})") is 162 characters and
// canvas opens at column 148. So " x" appended puts the x at column 164. In {"paper":1 the 1 falls
// at column 157.
std::string document(const std::string& canvas, const std::string& more = "")
{
    return R"({"format":"tessarine-note","version":1,)" + meta + R"(,"canvas":)" + canvas + more + "}";
}

// Parameterised fixture; each instantiated Case runs ReadsAndWritesCompact once.
class records_note_document : public testing::TestWithParam<Case> { };

TEST_P(records_note_document, ReadsAndWritesCompact)
{
    EXPECT_EQ(read_and_write(GetParam().road, GetParam().input), GetParam().expected);
}

// The Text road refuses repeated declared fields and reports a position. The Value road accepts
// format "" and version 0 and writes the fields in declared order. The recursion row nests the
// document object, canvas object and objects array, then 125 more brackets. The 128th opening
// bracket lands at column 284 (160 + 124). This matches the 128 of the hostile-nesting test below.
INSTANTIATE_TEST_SUITE_P(Table, records_note_document,
    testing::Values(Case { Road::Text, "{}", "error: missing field `format` at line 1 column 2" },
        Case { Road::Value, "{}", "error: missing field `format`" },
        Case { Road::Text, R"({"format":"tessarine-note","version":1.0})",
            "error: invalid type: floating point `1.0`, expected u32 at line 1 column 40" },
        Case { Road::Text, R"({"format":"x","version":-1})",
            "error: invalid value: integer `-1`, expected u32 at line 1 column 26" },
        Case { Road::Value, R"({"format":"x","version":4294967296})",
            "error: invalid value: integer `4294967296`, expected u32" },
        Case {
            Road::Value, R"({"format":"x","version":1e0})", "error: invalid type: floating point `1.0`, expected u32" },
        Case {
            Road::Text, "{\"format\":\"x\",\n\"format\":\"y\"}", "error: duplicate field `format` at line 2 column 9" },
        Case { Road::Text, R"({"format":"x","version":1})", "error: missing field `meta` at line 1 column 26" },
        Case { Road::Text, "[1, 2]", "error: invalid type: sequence, expected struct NoteDocument at line 1 column 6" },
        Case { Road::Value, R"({"format":"x","version":1,"meta":[]})",
            "error: invalid type: sequence, expected struct NoteMeta" },
        Case { Road::Text, R"({"format":"x","version":1,"meta":{"created":"2025"}})",
            "error: premature end of input at line 1 column 50" },
        Case { Road::Text, R"({"format":"x","version":1,"meta":{"created":5}})",
            "error: invalid type: integer `5`, expected an RFC 3339 formatted date and time string at line 1 column "
            "45" },
        Case { Road::Text, document(R"({"objects":{}})"),
            "error: invalid type: map, expected a sequence at line 1 column 160" },
        Case { Road::Text, document(R"({"objects":[]})") + " x", "error: trailing characters at line 1 column 164" },
        Case { Road::Text, document(R"({"objects":[]})", R"(,"canvas":{"objects":[]})"),
            "error: duplicate field `canvas` at line 1 column 171" },
        Case { Road::Text, document(R"({"paper":1,"objects":[]})"),
            "error: invalid type: integer `1`, expected a string at line 1 column 157" },
        Case { Road::Text, document(R"({"objects":[)" + std::string(125, '[')),
            "error: recursion limit exceeded at line 1 column 284" },
        // Repeated undeclared keys keep the later value, in every record.
        Case { Road::Text, document(R"({"objects":[],"k":1,"k":2,"paper":null})", R"(,"z":1,"z":2.0)"),
            document(R"({"objects":[],"k":2})", R"(,"z":2.0)") },
        Case { Road::Value, R"({"version":0,"format":"","canvas":{"objects":[]},)" + meta + "}",
            R"({"format":"","version":0,)" + meta + R"(,"canvas":{"objects":[]}})" },
        // Readable objects first, then the unreadable ones as they were.
        Case { Road::Owned,
            document(
                R"({"objects":[{"type":"Text","b":1,"a":2},{"type":"image","id":"i","x":0,"y":0,"z":0,"media":"m","width":1,"height":1},"s"]})"),
            document(
                R"({"objects":[{"height":1.0,"id":"i","media":"m","type":"image","width":1.0,"x":0.0,"y":0.0,"z":0},{"a":2,"b":1,"type":"Text"},"s"]})") }));

// Each of these fails somewhere inside and must come back exactly as it was
// (keys sorted, as any parsed value), behind the readable objects.
TEST(records_note_document, UnreadableObjectsAreKeptAfterReadableOnes)
{
    // Left open after "blocks": so each of the last four entries supplies only a faulty blocks
    // array and the closing brace.
    const std::string text_object = R"({"type":"text","id":"t","x":0,"y":0,"z":0,"width":1,"blocks":)";
    // The entries are all well-formed JSON but each fails one rule of its object kind. Beside
    // "image", the entry "Image" shows that type names are matched with their case.
    const std::vector<std::string> unreadable {
        R"({"id":"t","type":"image","z":2.0})",
        R"({"id":"t","type":"image","z":2147483648})",
        R"({"locked":null,"type":"file"})",
        R"({"type":"Image"})",
        R"({"children":null,"type":"group"})",
        R"({"size":-1,"type":"file"})",
        R"({"aspects":[1],"id":"p","layout":"s","masks":[{"color":"c","h":1,"page":3.0,"w":1,"x":0,"y":0}],"media":"m","pageWidth":1,"pages":[1],"type":"pdf","x":0,"y":0,"z":0})",
        R"({"id":"d","item":{"color":"c","kind":"stroke","points":[[1,2,3]],"width":1},"type":"drawing","x":0,"y":0,"z":0})",
        text_object + R"([{"kind":"p","runs":[{"b":true}]}]})",
        text_object + R"([{"indent":256,"kind":"p","runs":[]}]})",
        text_object + R"([{"kind":"P","runs":[]}]})",
        text_object + R"([{"kind":2,"runs":[]}]})",
    };
    // Every unreadable entry is followed by a comma. This is valid only because the readable image
    // object always closes the list.
    std::string objects = R"([)";
    for (const auto& object : unreadable)
        objects += object + ",";
    // The readable object comes last in the input but is expected first in the output. This checks
    // that readable objects are moved ahead of the kept ones.
    objects += R"({"type":"image","id":"i","x":0,"y":0,"z":0,"media":"m","width":1,"height":1}])";

    // The whole read must still succeed. A fault inside one object sends that object to unreadable
    // instead of failing the document.
    auto read = note::read_note_document(document(R"({"objects":)" + objects + "}"));
    ASSERT_TRUE(read.is_ok()) << read.error().text();
    EXPECT_EQ(read->canvas.objects.readable.size(), 1u);
    // ASSERT, not EXPECT, because the expected string below assumes every entry was kept.
    ASSERT_EQ(read->canvas.objects.unreadable.size(), unreadable.size());

    // Written compact, every kept object reappears in its order, after the
    // one readable object. Sorting the test objects' keys by hand would be
    // error-prone, so compare against each one's own parsed form.
    std::string expected
        = R"({"objects":[{"height":1.0,"id":"i","media":"m","type":"image","width":1.0,"x":0.0,"y":0.0,"z":0})";
    // A parse and compact write of each entry gives the sorted-key form the writer uses for kept
    // objects. The parse result is dereferenced unchecked, so every entry must be valid JSON.
    for (const auto& object : unreadable)
        expected += "," + json::write_compact(*json::parse(object));
    expected += "]}";
    EXPECT_EQ(note::write_note_document_compact(*read), document(expected));
}

TEST(records_note_document, HostileNestingGivesTheLimitNotACrash)
{
    // Column 128 in the expected error shows the reader stops at the 128th opening bracket. It
    // does not descend through all 100000.
    auto read = note::read_note_document(std::string(100000, '['));
    ASSERT_TRUE(read.is_error());
    EXPECT_EQ(read.error().text(), "recursion limit exceeded at line 1 column 128");
}

TEST(records_new_note, PrintsTheNewNoteText)
{
    // The new content comes with no media and a document whose created and modified times are
    // equal.
    note::NoteContent content = note::new_note_document();
    const auto& meta = content.document.meta;
    EXPECT_EQ(meta.created, meta.modified);
    EXPECT_TRUE(content.media.empty());
    // The timestamp is not fixed. The expected texts are therefore built from created formatted by
    // format_timestamp. The equality check above lets this one string stand for modified as well.
    std::string time = note::format_timestamp(meta.created);
    // The pretty writer indents by two spaces and ends without a newline. The compact writer below
    // emits the same fields in the same order.
    EXPECT_EQ(note::note_json_writer(content.document),
        "{\n  \"format\": \"tessarine-note\",\n  \"version\": 1,\n  \"meta\": {\n    \"created\": \"" + time
            + "\",\n    \"modified\": \"" + time
            + "\",\n    \"app_version\": \"1.3.28\"\n  },\n  \"canvas\": {\n    \"objects\": []\n  }\n}");
    EXPECT_EQ(note::write_note_document_compact(content.document),
        R"({"format":"tessarine-note","version":1,"meta":{"created":")" + time + R"(","modified":")" + time
            + R"(","app_version":"1.3.28"},"canvas":{"objects":[]}})");
}

// Read in binary, so line endings are compared byte for byte against the expected fixture. A file
// that cannot be opened gives an empty string, which then reaches the reader.
std::string fixture(const std::string& name)
{
    std::ifstream file(std::string(TN_TEST_SOURCE_DIR) + "/fixtures/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// After one pass the writer is a fixed point. The written text matches the expected fixture, reads
// back to an equal document, and writes out to the same bytes again.
TEST(records_note_fixture, MixedNoteRoundTrips)
{
    auto first = note::read_note_document(fixture("mixed.json"));
    ASSERT_TRUE(first.is_ok()) << first.error().text();
    EXPECT_EQ(first->canvas.objects.readable.size(), 2u);
    EXPECT_EQ(first->canvas.objects.unreadable.size(), 1u);
    std::string written = note::note_json_writer(*first);
    EXPECT_EQ(written, fixture("mixed.expected.json"));

    auto second = note::read_note_document(written);
    ASSERT_TRUE(second.is_ok()) << second.error().text();
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(note::note_json_writer(*second), written);
}

// The compact text is re-read as a parsed value, which has no positions and no duplicate
// detection. It must still reproduce the same pretty output as the text road.
TEST(records_note_fixture, MixedNoteSurvivesTheCompactRoad)
{
    auto text = note::read_note_document(fixture("mixed.json"));
    ASSERT_TRUE(text.is_ok());
    auto value = json::parse(note::write_note_document_compact(*text));
    ASSERT_TRUE(value.is_ok());
    auto again = note::read_note_document_value(*value);
    ASSERT_TRUE(again.is_ok()) << again.error().text();
    EXPECT_EQ(note::note_json_writer(*again), fixture("mixed.expected.json"));
}

TEST(records_field_readers, U32AndBool)
{
    // read_u32 accepts 4294967295, the largest u32. It refuses -1 as a bad value and "1" as a bad
    // type. read_bool does not turn the integer 1 into true.
    EXPECT_EQ(
        outcome(note::read_u32(json::Value(4294967295u)), [](uint32_t v) { return std::to_string(v); }), "4294967295");
    EXPECT_EQ(outcome(note::read_u32(json::Value(-1)), [](uint32_t v) { return std::to_string(v); }),
        "error: invalid value: integer `-1`, expected u32");
    EXPECT_EQ(outcome(note::read_u32(json::Value("1")), [](uint32_t v) { return std::to_string(v); }),
        "error: invalid type: string \"1\", expected u32");
    EXPECT_EQ(
        outcome(note::read_bool(json::Value(true)), [](bool v) { return std::string(v ? "true" : "false"); }), "true");
    EXPECT_EQ(outcome(note::read_bool(json::Value(1)), [](bool v) { return std::string(v ? "true" : "false"); }),
        "error: invalid type: integer `1`, expected a boolean");
}

} // namespace
