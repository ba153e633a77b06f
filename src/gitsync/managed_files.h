#pragma once

// The repository files sync keeps: a managed block in .gitignore and in
// .gitattributes (the user's lines around it stay as they are), the merge
// driver entries of the repository configuration, and no tracked *.tmp or
// copies of the state files.

#include <filesystem>
#include <optional>
#include <string>

namespace tn::gitsync {

inline constexpr const char* managed_begin = "# >>> Tessarine (managed)";
inline constexpr const char* managed_end = "# <<< Tessarine";
// Copies named after the program's state files (metadata_files.h) never
// reach the repository; ".notebook_data" changed on both computers keeps
// the version of the computer that merges.
inline constexpr const char* ignore_body = "*.tmp\n*.pdf.part\n.notebook_data (*)\n.gitignore (*)\n.gitattributes (*)";
inline constexpr const char* attributes_body = "*.note merge=tessarine\n_PDF/** merge=ours\n.notebook_data merge=ours";

// The new text with the block written in, or nothing when it would not change.
std::optional<std::string> update_managed_block(const std::string& text, const std::string& body);

// Best effort; never fails.
void prepare_repository(const std::string& top);

// The program git runs as the note merge driver: "tessarine" beside the
// running executable, or the override a test set. Nothing when there is none.
std::optional<std::filesystem::path> merge_driver_program();
void set_merge_driver_program_for_tests(std::optional<std::filesystem::path> program);

// The configuration value for a driver program: single-quoted for the shell
// git runs it through, and "--" so a path that starts with "-" stays a value.
std::string merge_driver_command(const std::string& program);

} // namespace tn::gitsync
