#pragma once

// Record arguments by the names the command catalogue gives them
// ("record:Settings", "record:DetectedItem[]", ...), for the dispatcher's
// up-front argument check. Each name is read by the record's own value
// reader (listed in record_arguments.cpp); the typed record is then read
// again by the command that takes it.

#include "records/json/value.h"
#include "records/result.h"

#include <string_view>

namespace tn::app {

// `record` without the "record:" prefix, a list written with "[]".
bool is_record_argument(std::string_view record);

// Reads `value` as the named record and drops it: the reader's error text
// (no position, as on every parsed value), or success.
Ok check_record_argument(std::string_view record, const json::Value& value);

} // namespace tn::app
