#pragma once

// Test tables compare one string per case: what a record writes back after
// it reads, or "error: " and the reading error.

#include "records/result.h"

#include <string>
#include <utility>

template<typename T, typename Write>
std::string outcome(const tn::Result<T>& result, Write&& write)
{
    if (result.is_error())
        return "error: " + result.error().text();
    return std::forward<Write>(write)(result.value());
}
