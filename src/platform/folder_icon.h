#pragma once

// A notebook folder's icon in the file manager, pointing at an ICO file.

#include "records/result.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tn::platform {

class FolderIcon {
public:
    virtual ~FolderIcon() = default;
    // Best effort: a file manager that ignores custom icons is no failure.
    virtual Result<void> set_folder_icon(const std::filesystem::path& folder, const std::filesystem::path& icon) = 0;
};

// The installed implementation, else the GIO one (src/platform/linux).
std::shared_ptr<FolderIcon> folder_icon();

// The Windows form: desktop.ini's exact text for a folder icon.
std::string desktop_ini_text(const std::string& icon_path);

} // namespace tn::platform
