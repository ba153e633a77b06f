/*
 * Converts between parsed Values and Buffered, the same tree held as plain arrays and lists of
 * key/value pairs. The copying and moving routes mirror each other kind by kind. The moving routes
 * take strings and keys and recurse on children, and they hand scalars to the copying route.
 * Converting back gathers an object's members first and builds the object from them in one call.
 */
#include "records/json/buffered.h"

#include "records/json/errors.h"

namespace tn::json {

// Values reach us from the text reader, which bounds their nesting, so these
// recursions are bounded too.

Buffered Buffered::from_value(const Value& value)
{
    switch (value.kind()) {
    case Kind::Null:
        return {};
    case Kind::Bool:
        return value.as_bool();
    case Kind::Unsigned:
        return value.as_unsigned();
    case Kind::Signed:
        return value.as_signed();
    case Kind::Float:
        return value.as_float();
    case Kind::String:
        return value.as_string();
    case Kind::Array: {
        Array items;
        items.reserve(value.as_array().size());
        for (auto& item : value.as_array())
            items.push_back(from_value(item));
        return items;
    }
    case Kind::Object: {
        Object entries;
        entries.reserve(value.as_object().size());
        // Entries keep the order in which the Value's object iterates, and that becomes the
        // Buffered order.
        for (auto& [key, member] : value.as_object())
            entries.emplace_back(key, from_value(member));
        return entries;
    }
    }
    // Reached only for a kind not listed above; the result is null.
    return {};
}

Buffered Buffered::from_value(Value&& value)
{
    switch (value.kind()) {
    case Kind::String:
        // The value was passed as an rvalue, so its string is moved rather than copied, even
        // though as_string returns a const reference.
        return std::move(const_cast<std::string&>(value.as_string()));
    case Kind::Array: {
        Array items;
        items.reserve(value.as_array().size());
        for (auto& item : value.as_array())
            items.push_back(from_value(std::move(item)));
        return items;
    }
    case Kind::Object: {
        Object entries;
        entries.reserve(value.as_object().size());
        for (auto& member : value.as_object())
            entries.emplace_back(
                std::move(const_cast<std::string&>(member.first)), from_value(std::move(member.second)));
        return entries;
    }
    default:
        // Null, booleans and numbers hold nothing worth moving, so the copying overload handles
        // them.
        return from_value(static_cast<const Value&>(value));
    }
}

Value Buffered::to_value() const&
{
    // Copies the whole tree once, then reuses the moving conversion on that copy.
    return Buffered(*this).to_value();
}

Value Buffered::to_value() &&
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Bool:
        return as_bool();
    case Kind::Unsigned:
        return as_unsigned();
    case Kind::Signed:
        return as_signed();
    case Kind::Float:
        return as_float();
    case Kind::String:
        return std::move(as_string());
    case Kind::Array: {
        json::Array items;
        items.reserve(as_array().size());
        for (auto& item : as_array())
            items.push_back(std::move(item).to_value());
        return items;
    }
    case Kind::Object: {
        std::vector<json::Object::Member> members;
        members.reserve(as_object().size());
        for (auto& [key, entry] : as_object())
            members.emplace_back(std::move(key), std::move(entry).to_value());
        return json::Object::from_members(std::move(members));
    }
    }
    return {};
}

std::string describe_unexpected(const Buffered& value)
{
    // Reduces the value to its scalar summary, so the error text uses the same describe as parsed
    // values do.
    return describe(scalar_of(value));
}

} // namespace tn::json
