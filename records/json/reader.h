#pragma once

// JSON text to a parsed value: the whole text must be one value, with only
// white space after it.

#include "records/json/value.h"
#include "records/result.h"

#include <string_view>

namespace tn::json {

Result<Value> parse(std::string_view text);

} // namespace tn::json
