#pragma once

// A notebook folder's link to one AI notebook (`gemini_notebook_url` and the
// pane's view `gemini_view` in its .notebook_data), the paired notebook found
// by name, and the commands that report, store, open and follow the link,
// with the pane's state and its navigation.

#include "records/json/value.h"
#include "records/result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tn::gnotebook {

// The note's folder when it holds a regular file ".notebook_data".
std::optional<std::filesystem::path> note_notebook_dir(const std::filesystem::path& note);
// Beside the notebook, or one level inside the folders beside its parent: the
// first folder with a .notebook_data whose companion base name is the same.
std::optional<std::filesystem::path> find_sibling_notebook(const std::filesystem::path& notebook);

Result<json::Value> gnb_linked(const std::string& note_path);
json::Value gnb_sibling(const std::string& note_path);
Result<json::Value> gnb_remember(const std::string& note_path, bool also);
Result<void> gnb_open_linked(const std::string& note_path, const std::optional<std::string>& account);
Result<bool> gnb_sync(const std::string& note_path);
Result<void> gnb_goto_list(const std::optional<std::string>& account);

// {"open": false}, or the page state with "open": true.
json::Value gnb_state();
Result<void> gnb_go(const std::string& url);

} // namespace tn::gnotebook
