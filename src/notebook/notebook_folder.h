#pragma once

// Notebook folders: a folder holding ".notebook_data" is a notebook; its
// notes are the ".note" files directly inside it. Reading and writing the
// notebook data, making a folder a notebook, the cover icon, reading a
// notebook for its screen, and the path tests of notebook detection.

#include "records/app/answers.h"
#include "records/app/notebook_data.h"
#include "records/home_item.h"
#include "records/result.h"
#include "src/notebook/picture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tn::notebook {

inline constexpr std::string_view kNotebookDataName = ".notebook_data";

// The read error (the system's text) or the JSON reader's; an empty format
// becomes the tag.
Result<app::NotebookData> read_notebook_data(const std::filesystem::path& folder);
// Pretty, tag and version normalised, atomically with a backup.
Result<void> write_notebook_data(const std::filesystem::path& folder, const app::NotebookData& data);
// "not a directory" unless the folder exists; writes the default record
// unless anything exists at folder/.notebook_data.
Result<void> ensure_notebook_data(const std::filesystem::path& folder);
bool has_notebook_data(const std::filesystem::path& folder);

// The file manager's folder icon (best effort on Linux).
Result<void> write_folder_icon(const std::filesystem::path& folder, const std::filesystem::path& icon);
// Fits the picture into 256 x 256 (Lanczos-3), RGBA PNG inside an ICO.
Result<void> write_cover_ico(const Picture& picture, const std::filesystem::path& icon);
// Rebuilds the icon from the stored cover (study presets).
Result<void> restore_cover_icon(const std::filesystem::path& folder, const std::filesystem::path& icons);
// The icon file of a cover: "<hash>.ico" when the hash is a well-formed cover
// hash, else named from the SHA-256 of the PNG, so that a synced
// .notebook_data can never aim a write outside the icons folder.
std::filesystem::path cover_icon_path(
    const std::filesystem::path& icons, const app::Cover& cover, std::string_view png);

// "not a notebook (missing .notebook_data)" unless folder/.notebook_data is
// a file; notes in listing order, an unreadable note dated by its file.
Result<app::NotebookView> read_notebook(const std::filesystem::path& folder);

// Top-level notebook and note paths, a group adding its own (not nested ones).
std::vector<std::string> home_item_paths(const std::vector<HomeItem>& items);
// "/" as "\", ASCII lower case, no trailing "\", a bare "c:" as "c:\".
std::string path_compare_key(const std::filesystem::path& path);
bool path_is_within(const std::filesystem::path& path, const std::filesystem::path& root);
std::vector<std::filesystem::path> outermost_roots(const std::vector<std::filesystem::path>& candidates);

} // namespace tn::notebook
