/*
 * Reads JSON text by position over a borrowed string, in two modes sharing one state. The Parser
 * template descends recursively to build a whole Value or Buffered tree, while begin_object,
 * next_key, begin_array and next_element let a cursor walk containers one entry at a time, reading
 * or skipping each value itself between steps. Both modes raise m_depth through enter at each open
 * bracket and lower it at the close, and m_after_open tells the next step whether a comma is due.
 * Bool-returning helpers store their message with fail for take_error, while Ok-returning calls
 * return the error directly, each message ending with a line and column.
 */
#include "records/json/text_reader.h"

#include "records/json/buffered.h"
#include "records/text/ascii.h"
#include "records/text/utf8.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <tuple>

namespace tn::json {

namespace {

inline bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether a float literal that the converter found out of range is too large
// (rather than too small, which reads as zero): the decimal exponent of its
// first significant digit decides.
bool literal_overflows(std::string_view literal)
{
    // Example: "-12.5e400" has two significant integer digits, so its first one sits at 10^1, and
    // 1 + 400 is above zero: overflow. "0.0003e-400" has no significant integer digit and three
    // zeros after the point, giving -4 - 400: underflow.
    size_t i = literal[0] == '-' ? 1 : 0;
    long long magnitude = 0;
    bool seen_digit = false;
    long long integer_digits = 0;
    for (; i < literal.size() && is_digit(literal[i]); ++i) {
        if (seen_digit || literal[i] != '0') {
            seen_digit = true;
            ++integer_digits;
        }
    }
    if (seen_digit) {
        magnitude = integer_digits - 1;
    } else if (i < literal.size() && literal[i] == '.') {
        long long zeros = 0;
        for (++i; i < literal.size() && literal[i] == '0'; ++i)
            ++zeros;
        magnitude = -(zeros + 1);
    }
    while (i < literal.size() && literal[i] != 'e' && literal[i] != 'E')
        ++i;
    if (i < literal.size()) {
        ++i;
        bool negative = false;
        if (literal[i] == '+' || literal[i] == '-')
            negative = literal[i++] == '-';
        long long exponent = 0;
        for (; i < literal.size(); ++i)
            exponent = std::min<long long>(exponent * 10 + (literal[i] - '0'), 1'000'000'000);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
}

} // namespace

// The recursive descent for whole values, shared by the parsed and the
// buffered form. Each container goes through `enter`, which bounds the depth
// of this recursion.
template<typename V>
struct Build;

// Value objects go through Object::from_members, while Buffered objects keep their entries exactly
// as read.
template<>
struct Build<Value> {
    using ArrayType = Array;
    using Member = Object::Member;
    static Value object(std::vector<Member>&& members) { return Object::from_members(std::move(members)); }
};

template<>
struct Build<Buffered> {
    using ArrayType = Buffered::Array;
    using Member = Buffered::Entry;
    static Buffered object(std::vector<Member>&& members) { return Buffered(std::move(members)); }
};

// Holds only a reference to the reader, so position, depth and error state live in TextReader and
// remain after the parse.
template<typename V>
struct Parser {
    TextReader& r;

    bool value(V& out)
    {
        r.skip_space();
        std::string_view text = r.m_text;
        if (r.m_pos >= text.size())
            return r.fail("EOF while parsing a value");
        // The first byte after white space picks the kind; literals consume their first letter
        // here and check the rest with read_literal.
        switch (text[r.m_pos]) {
        case '"': {
            ++r.m_pos;
            std::string s;
            if (!r.read_string_into(s))
                return false;
            out = V(std::move(s));
            return true;
        }
        case '{':
            return object(out);
        case '[':
            return array(out);
        case 't':
            ++r.m_pos;
            if (!r.read_literal("rue"))
                return false;
            out = V(true);
            return true;
        case 'f':
            ++r.m_pos;
            if (!r.read_literal("alse"))
                return false;
            out = V(false);
            return true;
        case 'n':
            ++r.m_pos;
            if (!r.read_literal("ull"))
                return false;
            out = V();
            return true;
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            // Numbers begin with '-' or a digit; a leading '+' or '.' falls to the default case.
            return r.read_number(out);
        default:
            // The offending byte is consumed first so the reported column includes it.
            ++r.m_pos;
            return r.fail("expected value");
        }
    }

    // enter counts the bracket before anything is read, and each successful return lowers m_depth
    // again.
    bool array(V& out)
    {
        ++r.m_pos;
        if (!r.enter())
            return false;
        std::string_view text = r.m_text;
        typename Build<V>::ArrayType items;
        r.skip_space();
        if (r.m_pos < text.size() && text[r.m_pos] == ']') {
            ++r.m_pos;
            --r.m_depth;
            out = V(std::move(items));
            return true;
        }
        for (;;) {
            // The element is added empty and parsed in place, so no finished subtree has to be
            // moved into the array.
            items.emplace_back();
            if (!value(items.back()))
                return false;
            r.skip_space();
            if (r.m_pos >= text.size())
                return r.fail("EOF while parsing a list");
            char c = text[r.m_pos++];
            if (c == ']')
                break;
            if (c != ',')
                return r.fail("expected `,` or `]`");
            // After a comma, white space then ']' is rejected, e.g. [1,2, ] fails as a trailing
            // comma.
            r.skip_space();
            if (r.m_pos < text.size() && text[r.m_pos] == ']') {
                ++r.m_pos;
                return r.fail("trailing comma");
            }
        }
        --r.m_depth;
        out = V(std::move(items));
        return true;
    }

    // Same shape as array; members are kept in text order with duplicate keys included and handed
    // to Build<V>::object.
    bool object(V& out)
    {
        ++r.m_pos;
        if (!r.enter())
            return false;
        std::string_view text = r.m_text;
        std::vector<typename Build<V>::Member> members;
        r.skip_space();
        if (r.m_pos < text.size() && text[r.m_pos] == '}') {
            ++r.m_pos;
            --r.m_depth;
            out = Build<V>::object(std::move(members));
            return true;
        }
        for (;;) {
            if (r.m_pos >= text.size())
                return r.fail("EOF while parsing an object");
            // Only a double quote may start a key; the byte is consumed even when wrong so the
            // column points at it.
            if (text[r.m_pos++] != '"')
                return r.fail("key must be a string");
            std::string key;
            if (!r.read_string_into(key))
                return false;
            r.skip_space();
            if (r.m_pos >= text.size())
                return r.fail("EOF while parsing an object");
            if (text[r.m_pos++] != ':')
                return r.fail("expected `:`");
            members.emplace_back(
                std::piecewise_construct, std::forward_as_tuple(std::move(key)), std::forward_as_tuple());
            if (!value(members.back().second))
                return false;
            r.skip_space();
            if (r.m_pos >= text.size())
                return r.fail("EOF while parsing an object");
            char c = text[r.m_pos++];
            if (c == '}')
                break;
            if (c != ',')
                return r.fail("expected `,` or `}`");
            r.skip_space();
            if (r.m_pos < text.size() && text[r.m_pos] == '}') {
                ++r.m_pos;
                return r.fail("trailing comma");
            }
        }
        --r.m_depth;
        out = Build<V>::object(std::move(members));
        return true;
    }
};

void TextReader::skip_space()
{
    while (m_pos < m_text.size() && text::is_json_space(m_text[m_pos]))
        ++m_pos;
}

// Returns the next non-space byte as 0 to 255, or -1 at end of text; the white space before it is
// consumed but the byte itself is not.
int TextReader::peek()
{
    skip_space();
    return m_pos < m_text.size() ? static_cast<unsigned char>(m_text[m_pos]) : -1;
}

// Scans from the start of the text on every call. Example: after "a\n" plus a two-byte UTF-8
// character, line is advanced once and the column counts one character. With m_stray_byte set, the
// last consumed byte counts even if it looks like a continuation byte, so a bad string byte gets
// its own column.
Position TextReader::position() const
{
    Position position;
    size_t line_start = 0;
    for (size_t i = 0; i < m_pos; ++i) {
        if (m_text[i] == '\n') {
            ++position.line;
            line_start = i + 1;
        }
    }
    // Columns count characters, not the continuation bytes of UTF-8.
    for (size_t i = line_start; i < m_pos; ++i)
        if ((static_cast<unsigned char>(m_text[i]) & 0xC0) != 0x80 || (m_stray_byte && i + 1 == m_pos))
            ++position.column;
    return position;
}

// Messages read as the text, then " at line L column C".
Error TextReader::error(std::string_view text) const
{
    Position where = position();
    std::string message(text);
    message += " at line ";
    message += std::to_string(where.line);
    message += " column ";
    message += std::to_string(where.column);
    return Error(std::move(message));
}

// Stores the message for take_error and returns false, so bool paths can end with return
// fail(...).
bool TextReader::fail(std::string_view text)
{
    m_error = error(text).text();
    return false;
}

// Moves out the message last stored by fail.
Error TextReader::take_error()
{
    return Error(std::move(m_error));
}

// Depth is raised before the check; e.g. if max_depth were 2, the third nested open bracket would
// raise m_depth to 3 and fail.
bool TextReader::enter()
{
    if (++m_depth > max_depth)
        return fail("recursion limit exceeded");
    return true;
}

// Checks the letters after the first; the mismatched byte is consumed before failing, e.g. "tru"
// at end of text fails as EOF and "trux" as expected ident.
bool TextReader::read_literal(std::string_view rest)
{
    for (char expected : rest) {
        if (m_pos >= m_text.size())
            return fail("EOF while parsing a value");
        if (m_text[m_pos++] != expected)
            return fail("expected ident");
    }
    return true;
}

bool TextReader::read_string_into(std::string& out)
{
    // The opening quote is consumed. Runs of plain characters are copied in
    // one piece; escapes are resolved one by one.
    const auto* data = reinterpret_cast<const unsigned char*>(m_text.data());
    size_t size = m_text.size();
    out.clear();
    size_t run = m_pos;
    for (;;) {
        size_t i = m_pos;
        while (i < size) {
            unsigned char c = data[i];
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
                ++i;
                continue;
            }
            if (c >= 0x80) {
                // Bytes of 0x80 and up must form a whole UTF-8 sequence, which then joins the run;
                // a length of 0 stops the scan at the first bad byte.
                size_t length = text::utf8_sequence(data + i, size - i);
                if (length == 0)
                    break;
                i += length;
                continue;
            }
            break;
        }
        // The run is copied before deciding what stopped it, so text before an escape or the
        // closing quote is kept in out.
        out.append(m_text.data() + run, i - run);
        m_pos = i;
        if (i >= size)
            return fail("EOF while parsing a string");
        unsigned char c = data[i];
        ++m_pos;
        if (c == '"')
            return true;
        if (c == '\\') {
            if (!read_escape(out))
                return false;
            run = m_pos;
            continue;
        }
        if (c < 0x20)
            return fail("control character (\\u0000-\\u001F) found while parsing a string");
        // Only a byte of 0x80 or more that starts no valid sequence gets here; m_stray_byte makes
        // position count that byte as a column.
        m_stray_byte = true;
        return fail("invalid unicode code point");
    }
}

// Reads exactly four hex digits of either case, most significant first; e.g. "00e9" gives 0xE9,
// and a fifth digit is left for the string scan.
bool TextReader::read_hex4(unsigned& code)
{
    code = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_pos >= m_text.size())
            return fail("EOF while parsing a string");
        char c = m_text[m_pos++];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return fail("invalid escape");
        code = code * 16 + digit;
    }
    return true;
}

bool TextReader::read_escape(std::string& out)
{
    if (m_pos >= m_text.size())
        return fail("EOF while parsing a string");
    switch (m_text[m_pos++]) {
    case '"':
        out += '"';
        return true;
    case '\\':
        out += '\\';
        return true;
    case '/':
        out += '/';
        return true;
    case 'b':
        out += '\b';
        return true;
    case 'f':
        out += '\f';
        return true;
    case 'n':
        out += '\n';
        return true;
    case 'r':
        out += '\r';
        return true;
    case 't':
        out += '\t';
        return true;
    case 'u':
        break;
    default:
        return fail("invalid escape");
    }
    unsigned code;
    if (!read_hex4(code))
        return false;
    // A trailing surrogate cannot start a pair, so it fails on its own.
    if (code >= 0xDC00 && code <= 0xDFFF)
        return fail("lone trailing surrogate in hex escape");
    if (code >= 0xD800 && code <= 0xDBFF) {
        // A leading surrogate needs its trailing half as the very next escape.
        if (m_pos + 1 >= m_text.size() || m_text[m_pos] != '\\' || m_text[m_pos + 1] != 'u')
            return fail("lone leading surrogate in hex escape");
        m_pos += 2;
        unsigned low;
        if (!read_hex4(low))
            return false;
        if (low < 0xDC00 || low > 0xDFFF)
            return fail("lone leading surrogate in hex escape");
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    text::append_utf8(out, static_cast<char32_t>(code));
    return true;
}

// Scans the JSON number grammar first, keeping only integer digits in mantissa, then picks the
// type: plain integers stay integers, anything else is converted from the whole literal by
// std::from_chars.
template<typename V>
bool TextReader::read_number(V& out)
{
    std::string_view text = m_text;
    size_t start = m_pos;
    bool negative = text[m_pos] == '-';
    if (negative)
        ++m_pos;
    if (m_pos >= text.size())
        return fail("EOF while parsing a value");

    uint64_t mantissa = 0;
    bool too_long = false;
    // A leading 0 takes no more digits, so in "01" the number ends after the 0 and the 1 is left
    // for the caller to reject.
    if (text[m_pos] == '0') {
        ++m_pos;
    } else if (is_digit(text[m_pos])) {
        for (; m_pos < text.size() && is_digit(text[m_pos]); ++m_pos) {
            unsigned digit = text[m_pos] - '0';
            // Tested before multiplying: 18446744073709551615 still fits, while
            // 18446744073709551616 sets too_long and goes to the double path.
            if (mantissa > (std::numeric_limits<uint64_t>::max() - digit) / 10)
                too_long = true;
            else
                mantissa = mantissa * 10 + digit;
        }
    } else {
        ++m_pos;
        return fail("invalid number");
    }

    bool is_float = false;
    if (m_pos < text.size() && text[m_pos] == '.') {
        is_float = true;
        ++m_pos;
        if (m_pos >= text.size())
            return fail("EOF while parsing a value");
        if (!is_digit(text[m_pos++]))
            return fail("invalid number");
        while (m_pos < text.size() && is_digit(text[m_pos]))
            ++m_pos;
    }
    if (m_pos < text.size() && (text[m_pos] == 'e' || text[m_pos] == 'E')) {
        is_float = true;
        ++m_pos;
        if (m_pos < text.size() && (text[m_pos] == '+' || text[m_pos] == '-'))
            ++m_pos;
        if (m_pos >= text.size())
            return fail("EOF while parsing a value");
        if (!is_digit(text[m_pos++]))
            return fail("invalid number");
        while (m_pos < text.size() && is_digit(text[m_pos]))
            ++m_pos;
    }

    // Non-negative integers become unsigned; negative ones fit int64 down to -2^63. 0 - mantissa
    // wraps in unsigned arithmetic and the cast gives the negative value, e.g. mantissa 2^63 gives
    // INT64_MIN, and "-0" becomes integer 0.
    if (!is_float && !too_long) {
        if (!negative) {
            out = V(mantissa);
            return true;
        }
        if (mantissa <= uint64_t(1) << 63) {
            out = V(static_cast<int64_t>(0 - mantissa));
            return true;
        }
    }

    // A float, or an integer too large for both integer kinds.
    double d = 0;
    // from_chars gets the whole literal with its sign; the scan above already held it to JSON's
    // grammar, and end must reach m_pos.
    auto [end, ec] = std::from_chars(text.data() + start, text.data() + m_pos, d);
    // On out of range from_chars leaves d unset; literal_overflows tells overflow, which fails,
    // from underflow, which gives a zero keeping the literal's sign.
    if (ec == std::errc::result_out_of_range) {
        if (literal_overflows(text.substr(start, m_pos - start)))
            return fail("number out of range");
        d = negative ? -0.0 : 0.0;
    } else if (ec != std::errc() || end != text.data() + m_pos) {
        return fail("invalid number");
    }
    out = V(d);
    return true;
}

// Builds the parsed form; read_buffered below builds the buffered one, and both leave the position
// just after the value.
Result<Value> TextReader::read_value()
{
    Value value;
    if (!Parser<Value> { *this }.value(value))
        return take_error();
    return value;
}

Result<Buffered> TextReader::read_buffered()
{
    Buffered value;
    if (!Parser<Buffered> { *this }.value(value))
        return take_error();
    return value;
}

// Parses into a throwaway Buffered, so a skipped value is still checked for syntax and depth.
Ok TextReader::skip_value()
{
    Buffered ignored;
    if (!Parser<Buffered> { *this }.value(ignored))
        return take_error();
    return {};
}

// Consumes one trailing byte before reporting, so the column points at it.
Ok TextReader::finish()
{
    skip_space();
    if (m_pos < m_text.size()) {
        ++m_pos;
        return error("trailing characters");
    }
    return {};
}

// Consumes the brace and counts depth; m_after_open lets the first next_key accept '}' or a key
// with no comma before it.
Ok TextReader::begin_object()
{
    skip_space();
    if (m_pos >= m_text.size())
        return error("EOF while parsing a value");
    if (m_text[m_pos++] != '{')
        return error("expected `{`");
    if (!enter())
        return take_error();
    m_after_open = true;
    return {};
}

// Array counterpart of begin_object, preparing the first next_element call.
Ok TextReader::begin_array()
{
    skip_space();
    if (m_pos >= m_text.size())
        return error("EOF while parsing a value");
    if (m_text[m_pos++] != '[')
        return error("expected `[`");
    if (!enter())
        return take_error();
    m_after_open = true;
    return {};
}

// Returns no key when the object closes, after lowering m_depth; otherwise the key, with the
// position just after its colon. The member's value must be read or skipped before the next call,
// which expects ',' or '}' next.
Result<std::optional<std::string>> TextReader::next_key()
{
    skip_space();
    if (m_pos >= m_text.size())
        return error("EOF while parsing an object");
    // First step after the brace: no comma is due, and '}' at once closes an empty object.
    if (m_after_open) {
        m_after_open = false;
        if (m_text[m_pos] == '}') {
            ++m_pos;
            --m_depth;
            return std::optional<std::string>();
        }
    } else {
        char c = m_text[m_pos++];
        if (c == '}') {
            --m_depth;
            return std::optional<std::string>();
        }
        if (c != ',')
            return error("expected `,` or `}`");
        skip_space();
        if (m_pos >= m_text.size())
            return error("EOF while parsing an object");
        if (m_text[m_pos] == '}') {
            ++m_pos;
            return error("trailing comma");
        }
    }
    if (m_text[m_pos++] != '"')
        return error("key must be a string");
    std::string key;
    if (!read_string_into(key))
        return take_error();
    skip_space();
    if (m_pos >= m_text.size())
        return error("EOF while parsing an object");
    if (m_text[m_pos++] != ':')
        return error("expected `:`");
    return std::optional<std::string>(std::move(key));
}

// True when an element follows, with the position at its first byte; false once ']' closes the
// array and m_depth is lowered. As with next_key, the element must be consumed before the next
// call.
Result<bool> TextReader::next_element()
{
    skip_space();
    if (m_pos >= m_text.size())
        return error("EOF while parsing a list");
    if (m_after_open) {
        m_after_open = false;
        if (m_text[m_pos] == ']') {
            ++m_pos;
            --m_depth;
            return false;
        }
        return true;
    }
    char c = m_text[m_pos++];
    if (c == ']') {
        --m_depth;
        return false;
    }
    if (c != ',')
        return error("expected `,` or `]`");
    skip_space();
    if (m_pos < m_text.size() && m_text[m_pos] == ']') {
        ++m_pos;
        return error("trailing comma");
    }
    return true;
}

} // namespace tn::json
