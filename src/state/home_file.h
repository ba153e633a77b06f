#pragma once

// home.json: loaded fresh on every use, written whole.

#include "records/app/home.h"
#include "records/result.h"
#include "src/state/app_paths.h"

#include <filesystem>

namespace tn::state {

// A missing file gives an empty Home; one that cannot be read or does not
// parse is moved aside and gives an empty Home, so this never fails (the
// Result stays for the callers that chain it). Top-level groups without an
// id get one, and the file is then written back (a failed write is ignored).
Result<app::HomeState> load_home(const AppState& paths);

// Pretty, through the atomic writer, without a backup.
Result<void> write_home_state(const std::filesystem::path& home_file, const app::HomeState& home);

} // namespace tn::state
