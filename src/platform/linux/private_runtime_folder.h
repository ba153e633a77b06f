#pragma once

#include "records/result.h"

#include <filesystem>

namespace tn::platform {

// The user's private folder for runtime files (the instance socket, the tray
// icon): $XDG_RUNTIME_DIR/tessarine, else /tmp/tessarine-<uid>. Made with mode
// 0700 when missing; refused when it is a link, someone else's, or open to
// other users.
Result<std::filesystem::path> private_runtime_folder();

} // namespace tn::platform
