#pragma once

// A pull reader over JSON text. Record readers drive it member by member;
// `read_value` takes a whole value at once. Every error ends with
// " at line L column C", the line and column (from 1) of the last character
// consumed: the offending character of a syntax error, the last character of
// a value that has the wrong type. Arrays and objects nest at most 127 levels;
// the 128th level fails with "recursion limit exceeded".

#include "records/json/value.h"
#include "records/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace tn::json {

class Buffered;

struct Position {
    size_t line = 1;
    size_t column = 0;
};

class TextReader {
public:
    static constexpr int max_depth = 127;

    explicit TextReader(std::string_view text)
        : m_text(text)
    {
    }

    // Skips white space; the next byte, or -1 at the end of the text.
    int peek();

    // One whole value, as a parsed value or in the buffered form.
    Result<Value> read_value();
    Result<Buffered> read_buffered();
    Ok skip_value();

    // Containers, for readers that walk them themselves. `begin_object` and
    // `begin_array` expect the opening bracket next (see `peek`).
    Ok begin_object();
    // The next member's key, with its colon consumed; nullopt once the
    // closing brace is consumed.
    Result<std::optional<std::string>> next_key();
    Ok begin_array();
    // True when another element follows (its comma consumed); false once the
    // closing bracket is consumed.
    Result<bool> next_element();

    // After the top value: only white space may follow.
    Ok finish();

    // `text` followed by the position of the last consumed character.
    Error error(std::string_view text) const;
    Position position() const;
    int depth() const { return m_depth; }

private:
    template<typename V>
    friend struct Parser;

    void skip_space();
    bool fail(std::string_view text);
    bool enter();
    bool read_string_into(std::string& out);
    bool read_string_tail(std::string& out, size_t start);
    bool read_escape(std::string& out);
    bool read_hex4(unsigned& code);
    bool read_literal(std::string_view rest);
    template<typename V>
    bool read_number(V& out);
    Error take_error();

    std::string_view m_text;
    size_t m_pos = 0;
    int m_depth = 0;
    bool m_after_open = false;
    // Set when the last consumed byte is a stray one, which then counts as a
    // column of its own.
    bool m_stray_byte = false;
    std::string m_error;
};

} // namespace tn::json
