#pragma once

// Changes to Home item by item: adding folders and notes (each new item
// filed into the group where its neighbours already are, beside its
// companion when that group is paired), removing a path and tidying the
// groups it leaves, and taking in the answer of the detection dialog.

#include "records/app/args.h"
#include "records/app/home.h"
#include "records/result.h"
#include "src/state/app_paths.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tn::home {

// The places of a group: walking place numbers from 0, a number in `gaps`
// is an empty place, any other takes the next item number; the walk stops
// after the last item. No items, no places.
std::vector<std::optional<size_t>> group_slots(size_t item_count, const std::vector<uint32_t>& gaps);

// Files one new notebook or note item into the top-level list (see the .cpp
// for the rules); groups and parentless paths go to the end.
void place_in_home_group(std::vector<HomeItem>& items, HomeItem item);

// Removes the path from the top level and the first match from each
// top-level group (its place becoming a gap where the group keeps gaps),
// then drops emptied groups and the pairs that named them.
void remove_path(app::HomeState& home, const std::string& path);

// The commands: load Home, change it, write it whole, answer the new Home.
Result<app::HomeState> add_to_home(
    const state::AppState& paths, const std::vector<std::string>& add, bool make_notebook);
Result<app::HomeState> remove_from_home(const state::AppState& paths, const std::string& path);
Result<app::HomeState> apply_detect(
    const state::AppState& paths, const std::vector<app::DetectedItem>& add, const std::vector<std::string>& ignore);

} // namespace tn::home
