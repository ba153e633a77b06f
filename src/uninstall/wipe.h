#pragma once

// Removing the user's notes and Tessarine's data when the user asks for it
// on uninstall. Only what Tessarine owns goes: note files, notebook data
// files, Tessarine's application folder, and folders left empty by those
// deletions. Other files in a notebook folder stay, and no symbolic link is
// ever followed (a link is left where it is).

#include "records/home_item.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace tn::uninstall {

struct WipeTargets {
    // The items listed on Home; groups are walked depth first, in place.
    std::vector<HomeItem> home_items;
    // The default notes folder (Documents/Tessarine in the profile), when known.
    std::optional<std::filesystem::path> notes_folder;
    // The application folder: Tessarine's own state, removed whole.
    std::filesystem::path app_folder;
};

// Deletes the targets in order: Home's items, the notes folder, the
// application folder. Every failure is skipped and the next target follows.
void wipe(const WipeTargets& targets);

// Whether a file of this name is one Tessarine writes into notebooks: a
// ".note" file (extension in any letter case) or a ".notebook_data" file.
bool is_owned_file_name(const std::string& name);

// Deletes what Tessarine owns at `path`: an owned file, or inside a folder
// the owned files at any depth and the folders that became empty. Answers
// whether anything was deleted.
bool remove_owned(const std::filesystem::path& path);

// The items of home.json; a missing or damaged file gives none.
std::vector<HomeItem> load_home_items(const std::filesystem::path& home_file);

} // namespace tn::uninstall
