/*
 * Supplies a fallback file manager that runs xdg-open on the folder holding a path, and prefers
 * the installed implementation over it.
 */
#include "src/platform/file_manager.h"

#include "src/platform/installed.h"
#include "src/platform/process.h"

namespace tn::platform {

namespace {

class XdgOpenFileManager final : public FileManager {
public:
    // A path with no parent part, like "notes.txt", is handed to xdg-open as it is.
    Result<void> show_item(const std::filesystem::path& path) override
    {
        // xdg-open cannot select an item, so it opens the folder that holds it.
        std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : path;
        return processes()->start("xdg-open", { folder.string() });
    }
};

} // namespace

std::shared_ptr<FileManager> xdg_open_file_manager()
{
    // Built once on the first call and shared afterwards.
    static const std::shared_ptr<FileManager> instance = std::make_shared<XdgOpenFileManager>();
    return instance;
}

std::shared_ptr<FileManager> file_manager()
{
    // Looked up on every call, so a later install takes effect.
    if (auto installed = Installed<FileManager>::get())
        return installed;
    return xdg_open_file_manager();
}

} // namespace tn::platform
