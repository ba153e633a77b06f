#include "src/state/home_file.h"

#include "src/atomic/atomic_write.h"
#include "src/state/folders.h"

#include <system_error>

namespace tn::state {

namespace fs = std::filesystem;

Result<app::HomeState> load_home(const AppState& paths)
{
    app::HomeState home = app::default_home();
    std::error_code missing;
    (void)fs::status(paths.home, missing);
    if (!missing) {
        auto bytes = atomic::read_file_bytes(paths.home);
        if (bytes.is_error())
            return bytes.error().whole();
        auto parsed = app::read_home_state(bytes.value());
        if (parsed.is_ok())
            home = parsed.release_value();
        else
            move_aside_corrupt(paths.home);
    }
    if (app::assign_group_ids(home) > 0)
        (void)write_home_state(paths.home, home);
    return home;
}

Result<void> write_home_state(const fs::path& home_file, const app::HomeState& home)
{
    return atomic::whole(atomic::write_file_atomic(home_file, app::write_home_state_pretty(home), atomic::Backup::No));
}

} // namespace tn::state
