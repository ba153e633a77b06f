// Date-times of the note metadata: lenient RFC 3339 in, UTC out with 0, 3,
// 6 or 9 fraction digits (or always 3 for texts sent to the front end).

#include "road_outcome.h"

#include "records/json/value.h"
#include "records/note/time.h"

#include <gtest/gtest.h>

namespace {

using namespace tn;

struct Case {
    const char* input;
    const char* expected;
};

class records_timestamp : public testing::TestWithParam<Case> { };

TEST_P(records_timestamp, ParsesAndPrints)
{
    EXPECT_EQ(outcome(note::parse_timestamp(GetParam().input), note::format_timestamp), GetParam().expected);
}

// Offsets are folded into UTC, so +01:00 moves back an hour and -0130 moves 09:30 forward to
// 11:00, crossing a day when needed; a space or lower-case t may separate date and time. Fractions
// print in groups of 3, 6 or 9 digits (.5 as .500, seven digits padded to nine), and digits past
// nine are dropped. A leap second 60 rolls over into the next minute. Trailing blanks are
// accepted, but other trailing text is not.
INSTANTIATE_TEST_SUITE_P(Table, records_timestamp,
    testing::Values(Case { "2025-03-01T10:30:00+01:00", "2025-03-01T09:30:00Z" },
        Case { "2025-03-01 09:30:00.5Z", "2025-03-01T09:30:00.500Z" },
        Case { "2025-03-01t09:30:00.123456utc", "2025-03-01T09:30:00.123456Z" },
        Case { "2025-03-01T09:30:00.1234567 Z", "2025-03-01T09:30:00.123456700Z" },
        Case { "2025-03-01T09:30:00.12345678912-0130", "2025-03-01T11:00:00.123456789Z" },
        Case { "2025-03-01T00:30:00+0100  ", "2025-02-28T23:30:00Z" },
        Case { "2024-02-29T23:59:60Z", "2024-03-01T00:00:00Z" },
        Case { "2025-03-01T09:30:00", "error: premature end of input" },
        Case { "2025-03-01T09:30:00.", "error: premature end of input" },
        Case { "2025-03-01X09:30:00Z", "error: input contains invalid characters" },
        Case { "2025-03-01T09:30:00+01", "error: premature end of input" },
        Case { "2025-02-29T00:00:00Z", "error: input is out of range" },
        Case { "2025-13-01T00:00:00Z", "error: input is out of range" },
        Case { "2025-03-01T24:00:00Z", "error: input is out of range" },
        Case { "2025-03-01T00:00:00+24:00", "error: input is out of range" },
        Case { "0000-01-01T00:00:00+00:01", "error: input is out of range" },
        Case { "2025-03-01T09:30:00Z x", "error: trailing input" }));

TEST(records_timestamp_millis, AlwaysThreeDigitsCutNotRounded)
{
    // The millisecond form truncates: 250999999 nanoseconds gives .250, not .251, and zero still
    // prints .000.
    EXPECT_EQ(note::format_timestamp_millis({ 1740821400, 250999999 }), "2025-03-01T09:30:00.250Z");
    EXPECT_EQ(note::format_timestamp_millis({ 1740821400, 0 }), "2025-03-01T09:30:00.000Z");
    // A negative seconds value lands before the epoch.
    EXPECT_EQ(note::format_timestamp({ -1, 0 }), "1969-12-31T23:59:59Z");
}

TEST(records_timestamp_value, NeedsAString)
{
    // read_timestamp needs a string; a number gives the usual type error.
    EXPECT_EQ(outcome(note::read_timestamp(tn::json::Value(5)), note::format_timestamp),
        "error: invalid type: integer `5`, expected an RFC 3339 formatted date and time string");
}

} // namespace
