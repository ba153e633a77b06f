#pragma once

// Showing a file in the user's file manager ("show in folder").

#include "records/result.h"

#include <filesystem>
#include <memory>

namespace tn::platform {

class FileManager {
public:
    virtual ~FileManager() = default;

    // Shows the folder holding `path` with `path` selected where the file
    // manager can select; does not wait for the file manager. A path that
    // does not exist is not refused here: the file manager decides what to
    // show. Fails with the system's text when nothing could be started.
    virtual Result<void> show_item(const std::filesystem::path& path) = 0;
};

// The installed implementation (see installed.h), or `xdg_open_file_manager`.
std::shared_ptr<FileManager> file_manager();

// The fallback that needs no session bus: `xdg-open` on the folder holding
// the path, started through `processes()`.
std::shared_ptr<FileManager> xdg_open_file_manager();

} // namespace tn::platform
