#pragma once

// Whether a file's bytes are already kept elsewhere: a copy that holds
// nothing new (the same bytes as the note, or as a copy made before) is
// clutter the user has to sort out by hand, so copies are only made when
// this answers nothing.

#include <filesystem>
#include <optional>

namespace tn::atomic {

// Same size and same bytes; false when either cannot be read.
bool same_content(const std::filesystem::path& a, const std::filesystem::path& b);

// A regular file directly in `file`'s folder, other than `file` itself and
// `except`, with the same bytes as `file`; nothing when there is none.
std::optional<std::filesystem::path> same_content_beside(
    const std::filesystem::path& file, const std::filesystem::path& except = {});

} // namespace tn::atomic
