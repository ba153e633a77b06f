#pragma once

// Folders only the user may enter: the application's data folders and the
// profiles of the browsers we run hold notes, page text and sign-ins.

#include "records/result.h"

#include <filesystem>

namespace tn::state {

// Creates `folder` with any missing parents and narrows it to mode 0700,
// also when an older build left it open. Answers the system's text on failure.
Result<void> private_folder(const std::filesystem::path& folder);

} // namespace tn::state
