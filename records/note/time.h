#pragma once

// Date-times of the note metadata: UTC to the nanosecond, read from lenient
// RFC 3339 text and printed with 0, 3, 6 or 9 fraction digits (note.json) or
// exactly 3 (texts sent to the front end).

#include "records/json/fields.h"
#include "records/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tn::note {

struct Timestamp {
    int64_t seconds = 0; // since 1970-01-01T00:00:00Z
    uint32_t nanos = 0;

    friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

Timestamp timestamp_now();

// Fails with "premature end of input", "input contains invalid characters",
// "input is out of range" or "trailing input". A leap second (":60") counts
// as the first second of the next minute.
Result<Timestamp> parse_timestamp(std::string_view text);

// "2025-03-01T09:30:00Z", ".250Z", ".123456Z", ".123456700Z": the shortest
// of 0, 3, 6 or 9 digits that holds the time exactly.
std::string format_timestamp(const Timestamp& time);
// Always three digits, the rest cut off: "2025-03-01T09:30:00.250Z".
std::string format_timestamp_millis(const Timestamp& time);

// The date-time field type of the record tables.
struct TimestampCodec {
    using type = Timestamp;
    static constexpr std::string_view expected = "an RFC 3339 formatted date and time string";

    template<typename C>
    static Ok read(C& cursor, Timestamp& out)
    {
        TRY(cursor.prepare());
        if (cursor.kind() != json::Kind::String)
            return cursor.type_error(expected);
        auto parsed = parse_timestamp(cursor.scalar().text);
        if (parsed.is_error())
            return cursor.fail(parsed.error().text());
        out = parsed.value();
        return {};
    }
    static void write(json::Writer& writer, const Timestamp& time) { writer.string(format_timestamp(time)); }
    static json::Value to_value(const Timestamp& time) { return format_timestamp(time); }
};

Result<Timestamp> read_timestamp(const json::Value& value);

} // namespace tn::note
