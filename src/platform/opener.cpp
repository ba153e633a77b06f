/*
 * Opens files and web addresses by starting `xdg-open` through `processes()`, each passed as a
 * single argument, and shows files through `file_manager()`. `opener()` answers the installed
 * Opener if there is one, else a single shared `XdgOpener`.
 */
#include "src/platform/opener.h"

#include "src/platform/file_manager.h"
#include "src/platform/installed.h"
#include "src/platform/process.h"

namespace tn::platform {

namespace {

class XdgOpener final : public Opener {
public:
    Result<void> open_file(const std::filesystem::path& path) override
    {
        return processes()->start("xdg-open", { path.string() });
    }
    Result<void> show_file(const std::filesystem::path& path) override { return file_manager()->show_item(path); }
};

} // namespace

// This is the default for every Opener, including installed ones that do not override it; the
// address is passed to `xdg-open` as one argument.
Result<void> Opener::open_address(const std::string& address)
{
    return processes()->start("xdg-open", { address });
}

std::shared_ptr<Opener> opener()
{
    if (auto installed = Installed<Opener>::get())
        return installed;
    static const std::shared_ptr<Opener> fallback = std::make_shared<XdgOpener>();
    return fallback;
}

} // namespace tn::platform
