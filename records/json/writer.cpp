/*
 * Turns values into JSON text in two ways: write_value recurses through a parsed Value, while the
 * Writer's begin, key and value calls stream a record in the caller's own order. m_has_items is a
 * stack with one entry per open container; before_value reads it to place commas and, in pretty
 * style, the line break and indent, and m_after_key tells it that a value directly follows a key.
 * Callers must pair each begin with an end and give a key before each object member, and
 * end_object and end_array need a container open. Compact and pretty output share every path and
 * differ only in white space.
 */
#include "records/json/writer.h"

#include "records/json/number_text.h"
#include "records/text/utf8.h"

namespace tn::json {

namespace {

// Values come from the text reader (127 levels at most) or from records of
// fixed shape; this bound only keeps a value built wrongly in code from
// exhausting the stack.
constexpr size_t deepest_written = 512;

constexpr char hex_digits[] = "0123456789abcdef";

} // namespace

void append_string_literal(std::string& out, std::string_view text)
{
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    size_t size = text.size();
    out += '"';
    // `run` marks the first byte not yet copied; plain bytes and valid UTF-8 sequences are only
    // stepped over, then copied in one append when an escape is needed or the text ends.
    size_t run = 0;
    size_t i = 0;
    while (i < size) {
        unsigned char c = data[i];
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        // A byte of 0x80 or above passes through only as part of a sequence utf8_sequence accepts
        // with a nonzero length; otherwise it falls through to the replacement below.
        if (c >= 0x80) {
            size_t length = text::utf8_sequence(data + i, size - i);
            if (length != 0) {
                i += length;
                continue;
            }
        }
        out.append(text.data() + run, i - run);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex_digits[c >> 4];
                out += hex_digits[c & 0xF];
            } else {
                out += "\xEF\xBF\xBD"; // U+FFFD for a byte that is not UTF-8
            }
        }
        ++i;
        run = i;
    }
    out.append(text.data() + run, size - run);
    out += '"';
}

void Writer::newline_indent(size_t depth)
{
    m_out += '\n';
    m_out.append(depth * 2, ' ');
}

void Writer::before_value()
{
    // A value right after a key belongs to that member: key() already wrote the comma and line
    // break, so nothing more goes before it.
    if (m_after_key) {
        m_after_key = false;
        return;
    }
    // With no container open the value is at top level and needs no separator.
    if (m_has_items.empty())
        return;
    if (m_has_items.back())
        m_out += ',';
    m_has_items.back() = true;
    // The indent level equals the number of open containers, so a member of the top object gets
    // two spaces.
    if (m_style == Style::Pretty)
        newline_indent(m_has_items.size());
}

void Writer::key(std::string_view key)
{
    before_value();
    append_string_literal(m_out, key);
    m_out += m_style == Style::Pretty ? ": " : ":";
    m_after_key = true;
}

void Writer::begin_object()
{
    before_value();
    m_out += '{';
    m_has_items.push_back(false);
}

void Writer::end_object()
{
    bool had_items = m_has_items.back();
    m_has_items.pop_back();
    // An empty container closes on its opening line, giving {} or []; otherwise the bracket goes
    // on a line of its own at the parent's depth.
    if (had_items && m_style == Style::Pretty)
        newline_indent(m_has_items.size());
    m_out += '}';
}

void Writer::begin_array()
{
    before_value();
    m_out += '[';
    m_has_items.push_back(false);
}

void Writer::end_array()
{
    bool had_items = m_has_items.back();
    m_has_items.pop_back();
    if (had_items && m_style == Style::Pretty)
        newline_indent(m_has_items.size());
    m_out += ']';
}

void Writer::null()
{
    before_value();
    m_out += "null";
}

void Writer::boolean(bool value)
{
    before_value();
    m_out += value ? "true" : "false";
}

void Writer::number(uint64_t value)
{
    before_value();
    append_unsigned(m_out, value);
}

void Writer::number(int64_t value)
{
    before_value();
    append_signed(m_out, value);
}

void Writer::number(double value)
{
    before_value();
    append_double(m_out, value);
}

void Writer::string(std::string_view value)
{
    before_value();
    append_string_literal(m_out, value);
}

void Writer::value(const Value& value)
{
    before_value();
    // The stack size is the depth write_value indents from, so a whole value placed inside a
    // streamed container lines up with its siblings.
    write_value(value, m_has_items.size());
}

void Writer::write_value(const Value& value, size_t depth)
{
    bool pretty = m_style == Style::Pretty;
    switch (value.kind()) {
    case Kind::Null:
        m_out += "null";
        return;
    case Kind::Bool:
        m_out += value.as_bool() ? "true" : "false";
        return;
    case Kind::Unsigned:
        append_unsigned(m_out, value.as_unsigned());
        return;
    case Kind::Signed:
        append_signed(m_out, value.as_signed());
        return;
    case Kind::Float:
        append_double(m_out, value.as_float());
        return;
    case Kind::String:
        append_string_literal(m_out, value.as_string());
        return;
    case Kind::Array: {
        const Array& items = value.as_array();
        // Past deepest_written levels a non-empty container is written as null instead of
        // recursing; an empty one still prints as [] or {}.
        if (items.empty() || depth >= deepest_written) {
            m_out += items.empty() ? "[]" : "null";
            return;
        }
        m_out += '[';
        bool first = true;
        for (const Value& item : items) {
            if (!first)
                m_out += ',';
            first = false;
            if (pretty)
                newline_indent(depth + 1);
            write_value(item, depth + 1);
        }
        if (pretty)
            newline_indent(depth);
        m_out += ']';
        return;
    }
    case Kind::Object: {
        const Object& members = value.as_object();
        if (members.empty() || depth >= deepest_written) {
            m_out += members.empty() ? "{}" : "null";
            return;
        }
        m_out += '{';
        bool first = true;
        // Members come out in the object's stored order, ascending byte order of keys.
        for (const auto& [key, member] : members) {
            if (!first)
                m_out += ',';
            first = false;
            if (pretty)
                newline_indent(depth + 1);
            append_string_literal(m_out, key);
            m_out += pretty ? ": " : ":";
            write_value(member, depth + 1);
        }
        if (pretty)
            newline_indent(depth);
        m_out += '}';
        return;
    }
    }
}

std::string write_compact(const Value& value)
{
    // A fresh writer has no container open, so the value goes out with no comma or indent before
    // it.
    Writer writer(Writer::Style::Compact);
    writer.value(value);
    return writer.take();
}

std::string write_pretty(const Value& value)
{
    Writer writer(Writer::Style::Pretty);
    writer.value(value);
    return writer.take();
}

} // namespace tn::json
