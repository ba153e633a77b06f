/*
 * Implements the sorted-member object and the kind-tagged value. Lookup, insert and erase all
 * binary-search the byte-ordered member list with KeyLess, so members stay unique and ordered
 * without ever re-sorting. from_members sorts once and keeps only the last member of each run of
 * equal keys. Value stores a non-negative signed integer as unsigned, so equal numbers compare
 * equal however they were built, and describe_unexpected names a value for type-error texts.
 */
#include "records/json/value.h"

#include "records/json/number_text.h"

#include <algorithm>
#include <cmath>

namespace tn::json {

namespace {

// Compares a member with a bare string_view key, so lower_bound can search without building a
// std::string.
struct KeyLess {
    bool operator()(const Object::Member& member, std::string_view key) const
    {
        return std::string_view(member.first) < key;
    }
};

} // namespace

// std::string_view compares with char_traits<char>::compare, which is memcmp:
// unsigned bytes, as the key order requires.

const Value* Object::find(std::string_view key) const
{
    auto it = std::lower_bound(m_members.begin(), m_members.end(), key, KeyLess {});
    if (it == m_members.end() || it->first != key)
        return nullptr;
    return &it->second;
}

Value* Object::find(std::string_view key)
{
    return const_cast<Value*>(std::as_const(*this).find(key));
}

void Object::set(std::string key, Value value)
{
    auto it = std::lower_bound(m_members.begin(), m_members.end(), std::string_view(key), KeyLess {});
    if (it != m_members.end() && it->first == key) {
        it->second = std::move(value);
        return;
    }
    // lower_bound left `it` at the first greater key, or at the end, so inserting there keeps the
    // order; with keys a and c, set("b") lands between them.
    m_members.emplace(it, std::move(key), std::move(value));
}

bool Object::erase(std::string_view key)
{
    auto it = std::lower_bound(m_members.begin(), m_members.end(), key, KeyLess {});
    if (it == m_members.end() || it->first != key)
        return false;
    m_members.erase(it);
    return true;
}

Object Object::from_members(std::vector<Member> members)
{
    // Stable, so that among equal keys the later one stands last and wins.
    if (!std::is_sorted(
            members.begin(), members.end(), [](const Member& a, const Member& b) { return a.first < b.first; }))
        std::stable_sort(
            members.begin(), members.end(), [](const Member& a, const Member& b) { return a.first < b.first; });
    // Compacts in place: a member is kept only when the next one has a different key, so of a run
    // of equal keys only the last survives; a=1, a=2, b=3 leaves a=2, b=3.
    size_t kept = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].first == members[i].first)
            continue;
        if (kept != i)
            members[kept] = std::move(members[i]);
        ++kept;
    }
    members.resize(kept);
    Object object;
    object.m_members = std::move(members);
    return object;
}

bool operator==(const Object& a, const Object& b)
{
    return a.m_members == b.m_members;
}

void Value::normalize()
{
    // Only an int64_t of 0 or more changes, so Value(5) and Value(uint64_t(5)) compare equal,
    // while Value(-5) stays Signed.
    if (auto* i = std::get_if<int64_t>(&m_data); i && *i >= 0)
        m_data = static_cast<uint64_t>(*i);
}

double Value::as_number() const
{
    switch (kind()) {
    case Kind::Unsigned:
        return static_cast<double>(as_unsigned());
    case Kind::Signed:
        return static_cast<double>(as_signed());
    case Kind::Float:
        return as_float();
    // A value that is not a number yields 0 rather than failing.
    default:
        return 0;
    }
}

const Value* Value::find(std::string_view key) const
{
    if (!is_object())
        return nullptr;
    return as_object().find(key);
}

bool operator==(const Value& a, const Value& b)
{
    // Variant equality: values of different kinds never compare equal, so unsigned 1 and float 1.0
    // differ.
    return a.m_data == b.m_data;
}

std::string describe_unexpected(const Value& value)
{
    switch (value.kind()) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return value.as_bool() ? "boolean `true`" : "boolean `false`";
    case Kind::Unsigned:
        return "integer `" + std::to_string(value.as_unsigned()) + "`";
    case Kind::Signed:
        return "integer `" + std::to_string(value.as_signed()) + "`";
    case Kind::Float: {
        // A non-finite float cannot come from text; name it as the float it is.
        double d = value.as_float();
        std::string text = std::isfinite(d) ? double_text(d) : (std::isnan(d) ? "NaN" : (d < 0 ? "-inf" : "inf"));
        return "floating point `" + text + "`";
    }
    case Kind::String:
        return "string \"" + value.as_string() + "\"";
    case Kind::Array:
        return "sequence";
    case Kind::Object:
        return "map";
    }
    // Reached only if kind() returns a value outside the enumerators; it keeps every path
    // returning.
    return "null";
}

} // namespace tn::json
