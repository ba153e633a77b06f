#pragma once

// What the page scripts report about courses, checked and bounded field by
// field (the readers never fail: bad fields take defaults, bad entries are
// dropped), and the Moodle course a notebook folder belongs to.

#include "records/json/value.h"
#include "records/result.h"

#include <filesystem>
#include <optional>

namespace tn::moodle {

json::Value moodle_parse_courses(const json::Value& message);
json::Value moodle_parse_course(const json::Value& message);
json::Value parse_week(const json::Value& message);

// A JSON integer as a signed 64-bit number; anything else gives `fallback`.
int64_t signed_field(const json::Value& message, std::string_view key, int64_t fallback = 0);

// The notebook's course: its number when above 0, else nothing.
Result<std::optional<int64_t>> get_notebook_moodle(const std::filesystem::path& folder);
// Sets the course when `course_id` is above 0, else clears it; every other
// member stays as it was. A failed read writes nothing.
Result<void> set_notebook_moodle(const std::filesystem::path& folder, std::optional<int64_t> course_id);

} // namespace tn::moodle
