/*
 * Composes the reading error texts and converts values into the Scalar form that the codecs
 * inspect. The invalid_type and invalid_value functions take a "found" text, which describe builds
 * from a Scalar. A Scalar comes from either a Value or a Buffered through scalar_of, so both forms
 * describe themselves the same way.
 */
#include "records/json/errors.h"

namespace tn::json {

std::string missing_field(std::string_view key)
{
    return "missing field `" + std::string(key) + "`";
}

std::string duplicate_field(std::string_view key)
{
    return "duplicate field `" + std::string(key) + "`";
}

// With one name the text is "unknown variant `x`, expected `a`"; two names are joined with " or ".
std::string unknown_variant(std::string_view given, std::span<const std::string_view> names)
{
    std::string text = "unknown variant `";
    text.append(given);
    text += "`, expected ";
    auto quoted = [&](std::string_view name) {
        text += '`';
        text.append(name);
        text += '`';
    };
    if (names.size() == 2) {
        quoted(names[0]);
        text += " or ";
        quoted(names[1]);
        return text;
    }
    if (names.size() == 1) {
        quoted(names[0]);
        return text;
    }
    text += "one of ";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i != 0)
            text += ", ";
        quoted(names[i]);
    }
    return text;
}

std::string invalid_type(std::string_view found, std::string_view expected)
{
    return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view found, std::string_view expected)
{
    return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_length(size_t length, std::string_view expected)
{
    return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

Scalar scalar_of(const Value& value)
{
    Scalar scalar;
    scalar.kind = value.kind();
    // Only the member matching the kind is set and the rest stay zero. For a string, text is a
    // view into the source value's string, so the Scalar must not outlive or survive changes to
    // that value.
    switch (scalar.kind) {
    case Kind::Bool:
        scalar.boolean = value.as_bool();
        break;
    case Kind::Unsigned:
        scalar.unsigned_value = value.as_unsigned();
        break;
    case Kind::Signed:
        scalar.signed_value = value.as_signed();
        break;
    case Kind::Float:
        scalar.float_value = value.as_float();
        break;
    case Kind::String:
        scalar.text = value.as_string();
        break;
    // Null, array and object carry only their kind.
    default:
        break;
    }
    return scalar;
}

Scalar scalar_of(const Buffered& value)
{
    Scalar scalar;
    scalar.kind = value.kind();
    switch (scalar.kind) {
    case Kind::Bool:
        scalar.boolean = value.as_bool();
        break;
    case Kind::Unsigned:
        scalar.unsigned_value = value.as_unsigned();
        break;
    case Kind::Signed:
        scalar.signed_value = value.as_signed();
        break;
    case Kind::Float:
        scalar.float_value = value.as_float();
        break;
    case Kind::String:
        scalar.text = value.as_string();
        break;
    default:
        break;
    }
    return scalar;
}

std::string describe(const Scalar& scalar)
{
    // Numbers and booleans are worded through describe_unexpected on a temporary Value, so text
    // matches the other roads; a string is placed between double quotes as it is.
    switch (scalar.kind) {
    case Kind::Bool:
        return describe_unexpected(Value(scalar.boolean));
    case Kind::Unsigned:
        return describe_unexpected(Value(scalar.unsigned_value));
    case Kind::Signed:
        return describe_unexpected(Value(scalar.signed_value));
    case Kind::Float:
        return describe_unexpected(Value(scalar.float_value));
    case Kind::String:
        return "string \"" + std::string(scalar.text) + "\"";
    case Kind::Array:
        return "sequence";
    case Kind::Object:
        return "map";
    // Null, and any kind not listed, falls through to the shared "null" return.
    case Kind::Null:
        break;
    }
    return "null";
}

} // namespace tn::json
