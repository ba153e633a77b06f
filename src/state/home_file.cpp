/*
 * Loads home.json through the shared state-file loader, falling back to the default Home, and
 * writes it back pretty.
 */
#include "src/state/home_file.h"

#include "src/state/state_files.h"

namespace tn::state {

namespace fs = std::filesystem;

Result<app::HomeState> load_home(const AppState& paths)
{
    auto loaded = load_state_file(paths.home, app::read_home_state);
    app::HomeState home = loaded ? std::move(*loaded) : app::default_home();
    // assign_group_ids answers how many ids it gave; only a nonzero count writes the file back.
    if (app::assign_group_ids(home) > 0)
        (void)write_home_state(paths.home, home);
    return home;
}

Result<void> write_home_state(const fs::path& home_file, const app::HomeState& home)
{
    return write_state_file(home_file, app::write_home_state_pretty(home));
}

} // namespace tn::state
