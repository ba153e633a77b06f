/*
 * Checks a command's JSON body against the catalogue's declared argument types and keeps the
 * accepted values for typed getters. Args::read walks spec.args in order and passes each value to
 * type_mismatch. That function sends records to their own reader, checks lists element by element
 * through scalar_mismatch, and checks scalars directly. The first failing key produces an
 * argument_error, and reading stops there. Accepted values, and nulls for absent optional keys,
 * are stored by key in declared order, and the getters convert them without checking again.
 */
#include "src/commands/arguments.h"

#include "records/app/record_arguments.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tn::commands {

namespace {

// The trailing return covers a value outside the enumeration; records are named as "struct X".
std::string expected_name(const ArgType& type)
{
    switch (type.base) {
    case ArgBase::String:
        return "a string";
    case ArgBase::Bool:
        return "a boolean";
    case ArgBase::I32:
        return "i32";
    case ArgBase::I64:
        return "i64";
    case ArgBase::U32:
        return "u32";
    case ArgBase::U64:
        return "u64";
    case ArgBase::F64:
        return "f64";
    case ArgBase::Record:
        return "struct " + type.record;
    case ArgBase::Json:
        return "any valid JSON value";
    }
    return "a value";
}

// invalid_type is for a value of the wrong kind, and invalid_value is for the right kind out of
// range.
std::string invalid_type(const json::Value& value, const std::string& expected)
{
    return "invalid type: " + json::describe_unexpected(value) + ", expected " + expected;
}

std::string invalid_value(const json::Value& value, const std::string& expected)
{
    return "invalid value: " + json::describe_unexpected(value) + ", expected " + expected;
}

// An integer argument: unsigned and signed texts are checked against the
// range; a float is the wrong type even when it is whole.
template<typename T>
std::optional<std::string> integer_mismatch(const json::Value& value, const std::string& expected)
{
    switch (value.kind()) {
    case json::Kind::Unsigned:
        // For example, an unsigned 3000000000 for an i32 argument is an invalid value, not an
        // invalid type.
        if (value.as_unsigned() > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            return invalid_value(value, expected);
        return std::nullopt;
    case json::Kind::Signed:
        // Every value of the Signed kind is refused for unsigned types.
        if constexpr (std::is_unsigned_v<T>) {
            return invalid_value(value, expected);
        } else {
            if (value.as_signed() < std::numeric_limits<T>::min() || value.as_signed() > std::numeric_limits<T>::max())
                return invalid_value(value, expected);
            return std::nullopt;
        }
    // Floating-point numbers, strings, booleans, arrays and objects all land here as the wrong
    // type.
    default:
        return invalid_type(value, expected);
    }
}

// A record is read by its own reader up front, so a body that cannot be the
// record never reaches the command.
std::optional<std::string> record_mismatch(const json::Value& value, const ArgType& type)
{
    if (value.is_null())
        return invalid_type(value, expected_name(type));
    // A list of records is checked as a whole under the name "X[]". A name is_record_argument does
    // not know passes unchecked.
    std::string name = type.record + (type.list ? "[]" : "");
    if (!app::is_record_argument(name))
        return std::nullopt;
    auto checked = app::check_record_argument(name, value);
    // The record reader's own error text becomes the reason.
    return checked ? std::nullopt : std::optional(checked.error().text());
}

std::optional<std::string> scalar_mismatch(const json::Value& value, const ArgType& type)
{
    const std::string expected = expected_name(type);
    switch (type.base) {
    case ArgBase::String:
        return value.is_string() ? std::nullopt : std::optional(invalid_type(value, expected));
    case ArgBase::Bool:
        return value.is_bool() ? std::nullopt : std::optional(invalid_type(value, expected));
    case ArgBase::I32:
        return integer_mismatch<int32_t>(value, expected);
    case ArgBase::I64:
        return integer_mismatch<int64_t>(value, expected);
    case ArgBase::U32:
        return integer_mismatch<uint32_t>(value, expected);
    case ArgBase::U64:
        return integer_mismatch<uint64_t>(value, expected);
    case ArgBase::F64:
        // Any number kind is accepted, integers included.
        return value.is_number() ? std::nullopt : std::optional(invalid_type(value, expected));
    case ArgBase::Record:
        return record_mismatch(value, type);
    case ArgBase::Json:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::string argument_error(std::string_view command, std::string_view key, std::string_view reason)
{
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::optional<std::string> type_mismatch(const json::Value& value, const ArgType& type)
{
    // Records are checked before lists are split, so a record list goes to its "X[]" reader rather
    // than element by element.
    if (type.base == ArgBase::Record)
        return record_mismatch(value, type);
    if (!type.list)
        return scalar_mismatch(value, type);
    if (!value.is_array())
        return invalid_type(value, "a sequence");
    // The element type drops list and optional so that each item is checked as a plain scalar.
    ArgType element = type;
    element.list = false;
    element.optional = false;
    for (const json::Value& item : value.as_array()) {
        if (auto reason = scalar_mismatch(item, element))
            return reason;
    }
    return std::nullopt;
}

Result<Args> Args::read(const CommandSpec& spec, const Body& body)
{
    Args args;
    // A bytes body fails at the first declared argument; a command with no arguments accepts it.
    const json::Value* object = std::get_if<json::Value>(&body);
    for (const ArgSpec& arg : spec.args) {
        if (!object)
            return Error(argument_error(spec.name, arg.key,
                "command " + spec.name + " expected a value for key " + arg.key
                    + " but the IPC call used a bytes payload"));
        const json::Value* value = object->find(arg.key);
        // A missing key, or null for an optional key, is stored as null, so value() still finds it
        // while has() reports false.
        bool absent = !value || (value->is_null() && arg.type.optional);
        if (absent) {
            if (!arg.type.optional)
                return Error(
                    argument_error(spec.name, arg.key, "command " + spec.name + " missing required key " + arg.key));
            args.m_values.emplace_back(arg.key, json::Value());
            continue;
        }
        // Null for a required argument is refused unless its type is any JSON value.
        if (value->is_null() && arg.type.base != ArgBase::Json)
            return Error(argument_error(spec.name, arg.key, invalid_type(*value, expected_name(arg.type))));
        if (auto reason = type_mismatch(*value, arg.type))
            return Error(argument_error(spec.name, arg.key, *reason));
        args.m_values.emplace_back(arg.key, *value);
    }
    return args;
}

const json::Value* Args::lookup(std::string_view key) const
{
    // A linear search keeps the declared order.
    for (const auto& [name, value] : m_values) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

bool Args::has(std::string_view key) const
{
    const json::Value* value = lookup(key);
    return value && !value->is_null();
}

const json::Value& Args::value(std::string_view key) const
{
    const json::Value* value = lookup(key);
    // Only keys missing from the command's spec reach here, because read stores every declared
    // key.
    if (!value)
        throw std::logic_error("argument " + std::string(key) + " is not declared for this command");
    return *value;
}

std::string Args::string(std::string_view key) const
{
    return value(key).as_string();
}

std::optional<std::string> Args::optional_string(std::string_view key) const
{
    return has(key) ? std::optional(string(key)) : std::nullopt;
}

bool Args::boolean(std::string_view key) const
{
    return value(key).as_bool();
}

std::optional<bool> Args::optional_boolean(std::string_view key) const
{
    return has(key) ? std::optional(boolean(key)) : std::nullopt;
}

int32_t Args::i32(std::string_view key) const
{
    const json::Value& v = value(key);
    // Either integer kind is read here; read already checked the range, so the cast keeps the
    // value intact.
    return v.kind() == json::Kind::Unsigned ? static_cast<int32_t>(v.as_unsigned())
                                            : static_cast<int32_t>(v.as_signed());
}

int64_t Args::i64(std::string_view key) const
{
    const json::Value& v = value(key);
    return v.kind() == json::Kind::Unsigned ? static_cast<int64_t>(v.as_unsigned()) : v.as_signed();
}

uint32_t Args::u32(std::string_view key) const
{
    return static_cast<uint32_t>(value(key).as_unsigned());
}

uint64_t Args::u64(std::string_view key) const
{
    return value(key).as_unsigned();
}

double Args::f64(std::string_view key) const
{
    return value(key).as_number();
}

std::vector<std::string> Args::strings(std::string_view key) const
{
    std::vector<std::string> texts;
    // An absent or null list reads as empty.
    if (!has(key))
        return texts;
    for (const json::Value& item : value(key).as_array())
        texts.push_back(item.as_string());
    return texts;
}

} // namespace tn::commands
