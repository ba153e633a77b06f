#pragma once

// JSON writing. Compact: no white space at all. Pretty: one member or element
// per line, two spaces per level, ": " after keys, "{}" and "[]" when empty,
// no final line break. Strings escape only the quote, the backslash and
// control characters; "/" and non-ASCII stay as UTF-8.

#include "records/json/value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tn::json {

std::string write_compact(const Value& value);
std::string write_pretty(const Value& value);

// Appends `text` as a JSON string literal. Bytes that are not valid UTF-8
// become U+FFFD, so that what we write always reads back.
void append_string_literal(std::string& out, std::string_view text);

// A streaming writer for records that put their members in an order of their
// own (declared members first, then kept keys) rather than a value's key order.
class Writer {
public:
    enum class Style { Compact, Pretty };

    explicit Writer(Style style)
        : m_style(style)
    {
    }

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The key of the next member of the current object.
    void key(std::string_view key);

    void null();
    void boolean(bool value);
    void number(uint64_t value);
    void number(int64_t value);
    void number(double value);
    void string(std::string_view value);
    void value(const Value& value);

    const std::string& text() const { return m_out; }
    std::string take() { return std::move(m_out); }

private:
    void before_value();
    void newline_indent(size_t depth);
    void write_value(const Value& value, size_t depth);

    Style m_style;
    std::string m_out;
    // Per open container: whether it has had a member or element yet.
    std::vector<bool> m_has_items;
    bool m_after_key = false;
};

} // namespace tn::json
