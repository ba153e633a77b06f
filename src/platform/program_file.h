#pragma once

// The file of the running program.

#include "records/result.h"

#include <filesystem>

namespace tn::platform {

// The absolute path of the running executable (/proc/self/exe). When the
// file was replaced while the program ran (a self-update), the kernel marks
// the old inode " (deleted)"; the path of the file now lying there is
// answered instead. Fails with the system's text.
Result<std::filesystem::path> running_program_file();

} // namespace tn::platform
