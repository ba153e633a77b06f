#pragma once

// The cache folders and the default notes folder. Built from the environment
// each time; nothing here creates a folder.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tn::state {

// %LOCALAPPDATA%/Tessarine/cache/<name> (else the XDG cache folder).
std::filesystem::path cache_dir(std::string_view name);
// %USERPROFILE%/Documents/Tessarine (else the home folder's).
std::filesystem::path default_notes_dir();

// Deletes the plain files (judged with lstat: links and folders are never
// touched, nor entered) last written strictly more than `days` days ago,
// then removes the folder when it has become empty. Never fails.
void prune_old_files(const std::filesystem::path& folder, uint64_t days);

// "<name>.corrupt-<local %Y%m%d%H%M%S>" beside the file: where a damaged
// state or notebook file is moved so that nothing of it is lost.
std::filesystem::path corrupt_aside_path(const std::filesystem::path& file);
// Moves the file there; a failure is ignored (the file then stays).
void move_aside_corrupt(const std::filesystem::path& file);

} // namespace tn::state
