#pragma once

// Searching every note reachable from Home: each root's index is refreshed,
// then matched in memory. A note is a hit when its title, text and shown PDF
// pages together hold every word of the query, case-insensitively.

#include "records/app/answers.h"
#include "records/home_item.h"
#include "records/result.h"
#include "src/state/app_paths.h"

#include <string>
#include <string_view>
#include <vector>

namespace tn::search {

// Hits by score, highest first; equal scores keep Home order and, within a
// root, file-name order. A query of white space answers nothing and touches
// no index. Fails with the text of the first root whose index cannot be
// refreshed. Groups inside groups are not searched.
Result<std::vector<app::SearchHit>> search_notes(
    const state::AppState& paths, const std::vector<HomeItem>& items, std::string_view query);

// Up to 40 characters either side of the first case-insensitive match of
// the word, "…" marking cut ends; the first 80 characters when none.
std::string make_snippet(std::string_view text, std::string_view word);

} // namespace tn::search
