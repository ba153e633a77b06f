#pragma once

// The three-way merge of a note that git runs for `.note` files: whole
// canvas objects matched by id. A merge with conflicts writes nothing, so
// git keeps the conflict and the sync offers the user a choice.

#include "records/note/canvas_object.h"
#include "records/result.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tn::cli {

// Merges `theirs` into `ours` (git's %A, which receives the result) against
// `base`. The error text is the conflict text, or the reader's or the
// writer's.
Result<void> merge_note(const std::string& base, const std::string& ours, const std::string& theirs,
    const std::optional<std::string>& repository_path);

// Id to object; a later object with a repeated id replaces the earlier one.
std::unordered_map<std::string, const note::CanvasObject*> index_objects_by_id(
    const std::vector<note::CanvasObject>& objects);
std::vector<std::string> object_ids_in_order(const std::vector<note::CanvasObject>& objects);

// Equal written forms, compared as JSON values (member order aside; an
// integer never equals a floating-point number).
bool same_object_json(const note::CanvasObject& a, const note::CanvasObject& b);

const std::string& object_id(const note::CanvasObject& object);

} // namespace tn::cli
