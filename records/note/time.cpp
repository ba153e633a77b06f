/*
 * Parses and prints RFC 3339-style UTC timestamps and reads the system clock. TimeParser walks the
 * text once with a position cursor: fixed-width date and time digits, an optional fraction cut to
 * nanoseconds, then Z, UTC or a numeric offset, and only whitespace after that. The fields are
 * range-checked and converted to epoch seconds through days_from_civil, and the result must fall
 * within years 0000 to 9999. Formatting runs civil_from_days the other way and always ends in Z,
 * with 0, 3, 6 or 9 fraction digits.
 */
#include "records/note/time.h"

#include "records/json/record_io.h"
#include "records/text/ascii.h"

#include <chrono>

namespace tn::note {

namespace {

constexpr int64_t seconds_per_day = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the
// well-known era-based conversion).
int64_t days_from_civil(int64_t year, unsigned month, unsigned day)
{
    // Counting years from March puts the leap day at the end of the shifted year, so January and
    // February belong to the previous year.
    year -= month <= 2;
    // Floor division for negative years: year -1 gives (-1-399)/400 = -1.
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    unsigned year_of_era = static_cast<unsigned>(year - era * 400);
    unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // Worked example, 1970-01-01: year 1969, era 4, year_of_era 369, day_of_year 306, day_of_era
    // 135080, and 4*146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(day_of_era) - 719468;
}

void civil_from_days(int64_t days, int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    // This is floor division again, so negative day counts land in the correct era.
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    unsigned day_of_era = static_cast<unsigned>(days - era * 146097);
    unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    unsigned mp = (5 * day_of_year + 2) / 153;
    day = day_of_year - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // Results for January and February move back into the following civil year.
    year = static_cast<int64_t>(year_of_era) + era * 400 + (month <= 2);
}

bool is_leap(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned days_in_month(int64_t year, unsigned month)
{
    static constexpr unsigned days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // Callers must pass a month from 1 to 12, or the table is indexed out of bounds.
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// The first and last second that print as a four-digit year.
const int64_t earliest = days_from_civil(0, 1, 1) * seconds_per_day;
// This is the last second of 9999-12-31.
const int64_t latest = days_from_civil(10000, 1, 1) * seconds_per_day - 1;

class TimeParser {
public:
    explicit TimeParser(std::string_view text)
        : m_text(text)
    {
    }

    Result<Timestamp> parse()
    {
        // These are left unset here; each digits() call zeroes its output before filling it.
        unsigned year, month, day, hour, minute, second;
        TRY(digits(4, year));
        TRY(expect("-"));
        TRY(digits(2, month));
        TRY(expect("-"));
        TRY(digits(2, day));
        // The separator between date and time may be T, t or a space.
        TRY(expect("Tt "));
        TRY(digits(2, hour));
        TRY(expect(":"));
        TRY(digits(2, minute));
        TRY(expect(":"));
        TRY(digits(2, second));

        uint32_t nanos = 0;
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            size_t first = m_pos;
            // The first fraction digit is worth 100 ms. After nine digits the scale reaches 0, so
            // any further digits are read and dropped; for example, ".5" gives 500,000,000.
            uint32_t scale = 100'000'000;
            for (; m_pos < m_text.size() && is_digit(m_text[m_pos]); ++m_pos) {
                nanos += static_cast<uint32_t>(m_text[m_pos] - '0') * scale;
                scale /= 10;
            }
            // A dot with no digits after it is premature at the end of the text and invalid
            // anywhere else.
            if (m_pos == first)
                return m_pos >= m_text.size() ? premature() : invalid();
        }

        while (m_pos < m_text.size() && m_text[m_pos] == ' ')
            ++m_pos;
        int64_t offset = 0;
        if (m_pos >= m_text.size())
            return premature();
        char sign = m_text[m_pos];
        if (sign == 'Z' || sign == 'z') {
            ++m_pos;
        } else if (m_text.size() - m_pos >= 3 && text::ascii_lower(m_text[m_pos]) == 'u'
            && text::ascii_lower(m_text[m_pos + 1]) == 't' && text::ascii_lower(m_text[m_pos + 2]) == 'c') {
            // The letters UTC are accepted in any case; Z is checked first.
            m_pos += 3;
        } else if (sign == '+' || sign == '-') {
            ++m_pos;
            unsigned offset_hours, offset_minutes;
            TRY(digits(2, offset_hours));
            // The colon is optional, so "+0530" and "+05:30" both read.
            if (m_pos < m_text.size() && m_text[m_pos] == ':')
                ++m_pos;
            TRY(digits(2, offset_minutes));
            if (offset_hours > 23 || offset_minutes > 59)
                return out_of_range();
            // Worked example: +05:30 gives 19800, which is subtracted below to reach UTC.
            offset = static_cast<int64_t>(offset_hours * 3600 + offset_minutes * 60) * (sign == '-' ? -1 : 1);
        } else {
            return invalid();
        }
        // Only whitespace may follow the zone.
        for (; m_pos < m_text.size(); ++m_pos)
            if (!text::is_json_space(m_text[m_pos]))
                return Error("trailing input");

        // Ranges are checked only after the whole text parses, so syntax errors win. The month is
        // tested before days_in_month indexes its table. A second of 60 passes and counts as the
        // next minute.
        if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59
            || second > 60)
            return out_of_range();
        int64_t seconds
            = days_from_civil(year, month, day) * seconds_per_day + hour * 3600 + minute * 60 + second - offset;
        // The bound applies after the offset, so 0000-01-01T00:00:00+01:00 is out of range.
        if (seconds < earliest || seconds > latest)
            return out_of_range();
        return Timestamp { seconds, nanos };
    }

private:
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    static Error premature() { return Error("premature end of input"); }
    static Error invalid() { return Error("input contains invalid characters"); }
    static Error out_of_range() { return Error("input is out of range"); }

    // Consumes exactly count digits, with no sign and no shorter form allowed.
    Ok digits(int count, unsigned& out)
    {
        out = 0;
        for (int i = 0; i < count; ++i, ++m_pos) {
            if (m_pos >= m_text.size())
                return premature();
            if (!is_digit(m_text[m_pos]))
                return invalid();
            out = out * 10 + static_cast<unsigned>(m_text[m_pos] - '0');
        }
        return {};
    }

    Ok expect(std::string_view accepted)
    {
        if (m_pos >= m_text.size())
            return premature();
        if (accepted.find(m_text[m_pos]) == std::string_view::npos)
            return invalid();
        ++m_pos;
        return {};
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

void append_number(std::string& out, int64_t value, int width)
{
    // The number is padded on the left with zeros up to width; a longer number is kept whole.
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        out.append(width - digits.size(), '0');
    out += digits;
}

std::string format_with_digits(const Timestamp& time, int fraction_digits)
{
    int64_t days = time.seconds / seconds_per_day;
    int64_t rest = time.seconds % seconds_per_day;
    // Floor semantics: -1 second becomes day -1 with rest 86399.
    if (rest < 0) {
        rest += seconds_per_day;
        --days;
    }
    int64_t year;
    unsigned month, day;
    civil_from_days(days, year, month, day);
    std::string out;
    out.reserve(32);
    append_number(out, year, 4);
    out += '-';
    append_number(out, month, 2);
    out += '-';
    append_number(out, day, 2);
    out += 'T';
    append_number(out, rest / 3600, 2);
    out += ':';
    append_number(out, rest / 60 % 60, 2);
    out += ':';
    append_number(out, rest % 60, 2);
    if (fraction_digits > 0) {
        int64_t fraction = time.nanos;
        // The fraction is truncated, not rounded: 123456789 ns at 3 digits prints ".123".
        for (int i = fraction_digits; i < 9; ++i)
            fraction /= 10;
        out += '.';
        append_number(out, fraction, fraction_digits);
    }
    out += 'Z';
    return out;
}

} // namespace

Timestamp timestamp_now()
{
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    Timestamp time;
    time.seconds = nanos / 1'000'000'000;
    time.nanos = static_cast<uint32_t>(nanos % 1'000'000'000);
    // Times before the epoch are normalised so that nanos stays in [0, 1e9); -1 ns becomes seconds
    // -1 and nanos 999999999.
    if (nanos < 0 && time.nanos != 0) {
        time.seconds -= 1;
        time.nanos = static_cast<uint32_t>(nanos % 1'000'000'000 + 1'000'000'000);
    }
    return time;
}

Result<Timestamp> parse_timestamp(std::string_view text)
{
    return TimeParser(text).parse();
}

std::string format_timestamp(const Timestamp& time)
{
    // Picks the shortest exact width of 0, 3, 6 or 9 digits: 500,000,000 ns prints ".500".
    int digits = 9;
    if (time.nanos == 0)
        digits = 0;
    else if (time.nanos % 1'000'000 == 0)
        digits = 3;
    else if (time.nanos % 1'000 == 0)
        digits = 6;
    return format_with_digits(time, digits);
}

std::string format_timestamp_millis(const Timestamp& time)
{
    // Always three digits, even when the fraction is zero, as the payload's created and modified
    // fields use.
    return format_with_digits(time, 3);
}

Result<Timestamp> read_timestamp(const json::Value& value)
{
    // Reads a parsed value through TimestampCodec, the same codec the document's created and
    // modified fields use.
    return json::decode_value<TimestampCodec>(value);
}

} // namespace tn::note
