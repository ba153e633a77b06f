#pragma once

// Cursors: one JSON value to be read, on one of the three roads. The record
// readers (record_io.h) are written once against this interface:
//
//   Ok prepare();                 find out what the value is (text: may read it)
//   Kind kind() const;            after prepare
//   Scalar scalar() const;        after prepare, for a scalar kind
//   Error fail(text)              an error at this point (text: with position)
//   Error wrap(error)             an error raised on another road, placed here
//   Error type_error(expected)    "invalid type: <what is here>, expected ..."
//   Error value_error(expected)   "invalid value: <what is here>, expected ..."
//   Ok members(visit)             visit(std::string_view key, Cursor& child)
//   Ok elements(visit)            visit(Cursor& child)
//   Error surplus_error(declared) too many elements for an array form
//   Result<Value> take_value()    the whole value as a parsed value
//   Ok skip()                     read past the value
//   Road road() const
//
// The roads differ where the record rules say they do: file text gives
// positions and sees repeated keys; a parsed value visits keys in ascending
// order; buffered data accepts a tag given as an index; and each road words
// surplus array elements its own way.

#include "records/json/buffered.h"
#include "records/json/errors.h"
#include "records/json/text_reader.h"
#include "records/json/value.h"
#include "records/result.h"

#include <string>
#include <string_view>

namespace tn::json {

enum class Road { Text, Parsed, Buffered };

class TextCursor {
public:
    explicit TextCursor(TextReader& reader)
        : m_reader(reader)
    {
    }

    Road road() const { return Road::Text; }
    TextReader& reader() { return m_reader; }

    Ok prepare();
    Kind kind() const { return m_kind; }
    Scalar scalar() const { return scalar_of(m_scalar); }

    Error fail(std::string_view text) const { return m_reader.error(text); }
    Error wrap(const Error& raw) const { return m_reader.error(raw.text()); }
    Error type_error(std::string_view expected);
    Error value_error(std::string_view expected) const { return fail(invalid_value(describe(scalar()), expected)); }

    template<typename Visit>
    Ok members(Visit&& visit)
    {
        m_materialized = true;
        TRY(m_reader.begin_object());
        for (;;) {
            auto key = TRY(m_reader.next_key());
            if (!key)
                return {};
            TextCursor child(m_reader);
            TRY(visit(std::string_view(*key), child));
        }
    }

    template<typename Visit>
    Ok elements(Visit&& visit)
    {
        m_materialized = true;
        TRY(m_reader.begin_array());
        while (TRY(m_reader.next_element())) {
            TextCursor child(m_reader);
            TRY(visit(child));
        }
        return {};
    }

    // In text the element after the last field is simply text that should not
    // be there.
    Error surplus_error(size_t) const { return fail("trailing characters"); }

    Result<Value> take_value();
    Result<Buffered> take_buffered();
    Ok skip();

private:
    TextReader& m_reader;
    Kind m_kind = Kind::Null;
    bool m_prepared = false;
    // The value has been read (or is being read by members/elements).
    bool m_materialized = false;
    Buffered m_scalar;
};

class ValueCursor {
public:
    // `owned`, when given, is the same value, which the reader may then move
    // from (the owned-value road); otherwise the value is only borrowed.
    ValueCursor(const Value& value, Road road, Value* owned = nullptr)
        : m_value(&value)
        , m_owned(owned)
        , m_road(road)
    {
    }

    Road road() const { return m_road; }
    const Value& value() const { return *m_value; }

    Ok prepare() { return {}; }
    Kind kind() const { return m_value->kind(); }
    Scalar scalar() const { return scalar_of(*m_value); }

    Error fail(std::string_view text) const { return Error(std::string(text)); }
    Error wrap(const Error& raw) const { return raw; }
    Error type_error(std::string_view expected) const
    {
        return fail(invalid_type(describe_unexpected(*m_value), expected));
    }
    Error value_error(std::string_view expected) const
    {
        return fail(invalid_value(describe_unexpected(*m_value), expected));
    }

    template<typename Visit>
    Ok members(Visit&& visit)
    {
        for (const auto& member : m_value->as_object()) {
            if (m_has_skip_key && member.first == m_skip_key)
                continue;
            Value* owned = m_owned ? const_cast<Value*>(&member.second) : nullptr;
            ValueCursor child(member.second, m_road, owned);
            TRY(visit(std::string_view(member.first), child));
        }
        return {};
    }

    template<typename Visit>
    Ok elements(Visit&& visit)
    {
        const Array& items = m_value->as_array();
        for (size_t i = m_first_element; i < items.size(); ++i) {
            Value* owned = m_owned ? const_cast<Value*>(&items[i]) : nullptr;
            ValueCursor child(items[i], m_road, owned);
            TRY(visit(child));
        }
        return {};
    }

    size_t element_count() const { return m_value->as_array().size() - m_first_element; }
    Error surplus_error(size_t declared) const;

    Result<Value> take_value()
    {
        if (m_owned)
            return std::move(*m_owned);
        return *m_value;
    }
    Ok skip() { return {}; }

    // The same object without its tag member, or the same array without its
    // first element, read as buffered data: the rest of a tagged record.
    ValueCursor without_key(std::string_view key) const;
    ValueCursor after_first() const;

private:
    const Value* m_value;
    Value* m_owned;
    Road m_road;
    bool m_has_skip_key = false;
    std::string_view m_skip_key;
    size_t m_first_element = 0;
};

class BufferedCursor {
public:
    // Buffered data always belongs to the reader, which may move from it.
    explicit BufferedCursor(Buffered& value)
        : m_value(&value)
    {
    }

    Road road() const { return Road::Buffered; }
    Buffered& value() { return *m_value; }

    Ok prepare() { return {}; }
    Kind kind() const { return m_value->kind(); }
    Scalar scalar() const { return scalar_of(*m_value); }

    Error fail(std::string_view text) const { return Error(std::string(text)); }
    Error wrap(const Error& raw) const { return raw; }
    Error type_error(std::string_view expected) const
    {
        return fail(invalid_type(describe_unexpected(*m_value), expected));
    }
    Error value_error(std::string_view expected) const
    {
        return fail(invalid_value(describe_unexpected(*m_value), expected));
    }

    template<typename Visit>
    Ok members(Visit&& visit)
    {
        auto& entries = m_value->as_object();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i == m_skip_entry)
                continue;
            BufferedCursor child(entries[i].second);
            TRY(visit(std::string_view(entries[i].first), child));
        }
        return {};
    }

    template<typename Visit>
    Ok elements(Visit&& visit)
    {
        auto& items = m_value->as_array();
        for (size_t i = m_first_element; i < items.size(); ++i) {
            BufferedCursor child(items[i]);
            TRY(visit(child));
        }
        return {};
    }

    size_t element_count() const { return m_value->as_array().size() - m_first_element; }
    Error surplus_error(size_t declared) const;

    Result<Value> take_value() { return std::move(*m_value).to_value(); }
    Ok skip() { return {}; }

    BufferedCursor without_entry(size_t index) const;
    BufferedCursor after_first() const;

private:
    Buffered* m_value;
    size_t m_skip_entry = static_cast<size_t>(-1);
    size_t m_first_element = 0;
};

// "N elements in sequence", "1 element in sequence".
std::string elements_in_sequence(size_t declared);

} // namespace tn::json
