#pragma once

// The injected parameters a command body may use: the application paths,
// the pending open and the running application. None is a JSON key.

#include "src/commands/pending_open.h"
#include "src/platform/app_handle.h"
#include "src/state/app_paths.h"

namespace tn::commands {

struct Services {
    state::AppState app_state;
    PendingOpen pending_open;
    platform::AppHandle* app = nullptr;
};

} // namespace tn::commands
