#pragma once

// Reading a command's keyed arguments from its body, by the catalogue's
// types, with the error texts the front end shows.

#include "records/json/value.h"
#include "records/result.h"
#include "src/commands/catalogue.h"
#include "src/commands/request.h"

#include <optional>
#include <string>
#include <vector>

namespace tn::commands {

// The arguments of one request, read and checked in declared order. Getters
// assume the catalogue's type for the key (a wrong getter is a programming
// error and throws).
class Args {
public:
    // Reads every keyed argument of `spec` from `body`; the first that fails
    // gives the argument error and the rest are not read.
    static Result<Args> read(const CommandSpec& spec, const Body& body);

    bool has(std::string_view key) const; // present and not null
    const json::Value& value(std::string_view key) const;

    std::string string(std::string_view key) const;
    std::optional<std::string> optional_string(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::optional<bool> optional_boolean(std::string_view key) const;
    int32_t i32(std::string_view key) const;
    int64_t i64(std::string_view key) const;
    uint32_t u32(std::string_view key) const;
    uint64_t u64(std::string_view key) const;
    double f64(std::string_view key) const;
    std::vector<std::string> strings(std::string_view key) const;

private:
    const json::Value* lookup(std::string_view key) const;

    std::vector<std::pair<std::string, json::Value>> m_values; // null when absent
};

// "invalid args `key` for command `name`: reason"
std::string argument_error(std::string_view command, std::string_view key, std::string_view reason);

// The reader's reason when `value` does not fit `type` (element types of
// lists included), or nothing when it fits. Null is never accepted here.
std::optional<std::string> type_mismatch(const json::Value& value, const ArgType& type);

} // namespace tn::commands
