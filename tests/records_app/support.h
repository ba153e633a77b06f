#pragma once

// Test tables compare one string per case: what a record writes back after
// it reads, or "error: " and the reading error.

#include "records/json/reader.h"
#include "records/json/value.h"
#include "records/result.h"

#include <string>
#include <string_view>
#include <utility>

namespace app_test {

template<typename T, typename Write>
std::string outcome(const tn::Result<T>& result, Write&& write)
{
    if (result.is_error())
        return "error: " + result.error().text();
    return std::forward<Write>(write)(result.value());
}

// A value-road reading: the text is parsed first, as the command bridge does.
template<typename Read, typename Write>
std::string from_value(std::string_view text, Read&& read, Write&& write)
{
    auto value = tn::json::parse(text);
    if (value.is_error())
        return "parse: " + value.error().text();
    return outcome(read(*value), std::forward<Write>(write));
}

inline tn::json::Value parsed(std::string_view text)
{
    auto value = tn::json::parse(text);
    return value.is_ok() ? value.release_value() : tn::json::Value("unparsable test input");
}

} // namespace app_test
