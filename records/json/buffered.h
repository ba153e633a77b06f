#pragma once

// The buffered form of JSON: an object's entries in the order of the text,
// a repeated key giving two entries, numbers with their kind. Tagged records
// are taken in this way before their kind is known.

#include "records/json/value.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tn::json {

class Buffered {
public:
    using Array = std::vector<Buffered>;
    using Entry = std::pair<std::string, Buffered>;
    using Object = std::vector<Entry>;

    Buffered() = default;
    Buffered(std::nullptr_t) { }
    Buffered(bool b)
        : m_data(b)
    {
    }
    Buffered(int i)
        : m_data(static_cast<int64_t>(i))
    {
        normalize();
    }
    Buffered(int64_t i)
        : m_data(i)
    {
        normalize();
    }
    Buffered(uint64_t u)
        : m_data(u)
    {
    }
    Buffered(double d)
        : m_data(d)
    {
    }
    Buffered(std::string s)
        : m_data(std::move(s))
    {
    }
    Buffered(const char* s)
        : m_data(std::string(s))
    {
    }
    Buffered(Array a)
        : m_data(std::move(a))
    {
    }
    Buffered(Object o)
        : m_data(std::move(o))
    {
    }

    // A parsed value in its own key order (ascending, unique).
    static Buffered from_value(const Value& value);
    static Buffered from_value(Value&& value);
    // Objects made key-unique and key-ordered, the later of two equal keys
    // winning.
    Value to_value() const&;
    Value to_value() &&;

    Kind kind() const { return static_cast<Kind>(m_data.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_number() const { return kind() == Kind::Unsigned || kind() == Kind::Signed || kind() == Kind::Float; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }

    bool as_bool() const { return std::get<bool>(m_data); }
    uint64_t as_unsigned() const { return std::get<uint64_t>(m_data); }
    int64_t as_signed() const { return std::get<int64_t>(m_data); }
    double as_float() const { return std::get<double>(m_data); }
    const std::string& as_string() const { return std::get<std::string>(m_data); }
    std::string& as_string() { return std::get<std::string>(m_data); }
    const Array& as_array() const { return std::get<Array>(m_data); }
    Array& as_array() { return std::get<Array>(m_data); }
    const Object& as_object() const { return std::get<Object>(m_data); }
    Object& as_object() { return std::get<Object>(m_data); }

    friend bool operator==(const Buffered&, const Buffered&) = default;

private:
    void normalize()
    {
        if (auto* i = std::get_if<int64_t>(&m_data); i && *i >= 0)
            m_data = static_cast<uint64_t>(*i);
    }

    std::variant<std::monostate, bool, uint64_t, int64_t, double, std::string, Array, Object> m_data;
};

std::string describe_unexpected(const Buffered& value);

} // namespace tn::json
