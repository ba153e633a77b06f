#pragma once

// The parsed JSON value. Numbers keep their kind (unsigned, signed, float) as
// the text gave it; objects hold unique keys in byte order, a later duplicate
// replacing an earlier one. This is the "value road" that commands and record
// readers work on; the text road and the buffered form live beside it.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tn::json {

enum class Kind { Null, Bool, Unsigned, Signed, Float, String, Array, Object };

class Value;
using Array = std::vector<Value>;

// Members sorted by key in byte order, keys unique.
class Object {
public:
    using Member = std::pair<std::string, Value>;

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Inserts or replaces; keeps the byte order of keys.
    void set(std::string key, Value value);
    bool erase(std::string_view key);
    // Builds an object from members in any order; of equal keys the later
    // one wins.
    static Object from_members(std::vector<Member> members);

    // Defined below Value: a member's pair needs Value complete.
    size_t size() const;
    bool empty() const;
    std::vector<Member>::const_iterator begin() const;
    std::vector<Member>::const_iterator end() const;
    std::vector<Member>::iterator begin();
    std::vector<Member>::iterator end();

    friend bool operator==(const Object&, const Object&);

private:
    std::vector<Member> m_members;
};

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool b)
        : m_data(b)
    {
    }
    Value(int i)
        : m_data(static_cast<int64_t>(i))
    {
        normalize();
    }
    Value(int64_t i)
        : m_data(i)
    {
        normalize();
    }
    Value(uint64_t u)
        : m_data(u)
    {
    }
    Value(unsigned u)
        : m_data(static_cast<uint64_t>(u))
    {
    }
    Value(double d)
        : m_data(d)
    {
    }
    Value(std::string s)
        : m_data(std::move(s))
    {
    }
    Value(std::string_view s)
        : m_data(std::string(s))
    {
    }
    Value(const char* s)
        : m_data(std::string(s))
    {
    }
    Value(Array a)
        : m_data(std::move(a))
    {
    }
    Value(Object o)
        : m_data(std::move(o))
    {
    }

    Kind kind() const { return static_cast<Kind>(m_data.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_bool() const { return kind() == Kind::Bool; }
    bool is_number() const { return kind() == Kind::Unsigned || kind() == Kind::Signed || kind() == Kind::Float; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }

    // Accessors require the matching kind.
    bool as_bool() const { return std::get<bool>(m_data); }
    uint64_t as_unsigned() const { return std::get<uint64_t>(m_data); }
    int64_t as_signed() const { return std::get<int64_t>(m_data); }
    double as_float() const { return std::get<double>(m_data); }
    // Any number as a double.
    double as_number() const;
    const std::string& as_string() const { return std::get<std::string>(m_data); }
    const Array& as_array() const { return std::get<Array>(m_data); }
    Array& as_array() { return std::get<Array>(m_data); }
    const Object& as_object() const { return std::get<Object>(m_data); }
    Object& as_object() { return std::get<Object>(m_data); }

    // Object member, or nullptr when this is not an object or has no such key.
    const Value* find(std::string_view key) const;

    friend bool operator==(const Value&, const Value&);

private:
    // A non-negative signed integer is stored as unsigned, as the text reader
    // would have read it.
    void normalize();

    std::variant<std::monostate, bool, uint64_t, int64_t, double, std::string, Array, Object> m_data;
};

inline size_t Object::size() const
{
    return m_members.size();
}
inline bool Object::empty() const
{
    return m_members.empty();
}
inline std::vector<Object::Member>::const_iterator Object::begin() const
{
    return m_members.begin();
}
inline std::vector<Object::Member>::const_iterator Object::end() const
{
    return m_members.end();
}
inline std::vector<Object::Member>::iterator Object::begin()
{
    return m_members.begin();
}
inline std::vector<Object::Member>::iterator Object::end()
{
    return m_members.end();
}

// How a value is named in "invalid type: ..." texts: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"a\"", "sequence", "map".
std::string describe_unexpected(const Value& value);

} // namespace tn::json
