#pragma once

// File times as the note model keeps them.

#include "records/note/time.h"

#include <filesystem>
#include <optional>

namespace tn::note {

// The file's birth time (statx), else its last-write time; nothing when
// neither can be read.
std::optional<Timestamp> file_creation_time(const std::filesystem::path& path);
Timestamp to_timestamp(std::filesystem::file_time_type time);

} // namespace tn::note
