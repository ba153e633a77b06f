#pragma once

// Comparing and picking what the chat sites' pickers show: the labels, the
// switches and the menu groups that the model-picker library reads from a
// page. Pure functions over JSON values; none touches a page. A key that is
// missing reads as null, and a value counts as text, bool, number or array
// only when it has that JSON kind.

#include "records/json/value.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tn::chat_model {

// Letters and digits (Unicode) and "+" and "." lower-cased, every other
// character a separator; the words joined by single spaces.
std::string normalize_label(std::string_view text);
// Equal comparison forms that are not empty.
bool labels_match(std::string_view a, std::string_view b);
// Some group's option carries that name (an empty form matches an empty name).
bool find_menu_option(const json::Array& groups, std::string_view name);
// The first candidate whose score is a JSON integer above 3: its label when
// that is text, else nothing.
std::optional<std::string> pick_model_candidate(const json::Value& state);
// The labels of the switches that are on.
std::vector<std::string> collect_toggle_labels(const json::Value& switches);
// `current` when given; else the switches that are on joined by " + "; else
// the first switch's label + " off"; else "".
std::string toggle_labels_joined(const std::optional<std::string>& current, const json::Value& state);
// The object's member, or null when missing or not an object.
const json::Value& json_member(const json::Value& value, std::string_view key);
// (x, y) when both are numbers.
std::optional<std::pair<double, double>> json_point(const json::Value& value);
// The state's "toggles" when it is an array, else empty.
json::Array json_toggles(const json::Value& state);
// One {title, toggle, options} record per raw group, in order.
json::Array model_option_records(const json::Value& groups);
// {label, desc, selected}, each copied (null when missing).
json::Value model_menu_item(const json::Value& entry);

} // namespace tn::chat_model
