#include "src/uninstall/uninstaller.h"

#include <system_error>

namespace tn::uninstall {

std::string_view start_uninstaller(const Result<std::filesystem::path>& program, platform::Processes& processes)
{
    if (program.is_error() || !program.value().has_parent_path())
        return kPortable;
    std::filesystem::path uninstaller = program.value().parent_path() / std::string(kUninstallerName);
    std::error_code error;
    (void)std::filesystem::status(uninstaller, error);
    if (error)
        return kPortable;
    // An absolute path: the program beside us, never one found on PATH.
    if (processes.start(uninstaller.string(), {}).is_error())
        return kPortable;
    return kStartedUninstaller;
}

} // namespace tn::uninstall
