#pragma once

// Handing a file to the desktop: opening it with the program the user chose
// for its type, or only showing it in the file manager.

#include "records/result.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tn::platform {

class Opener {
public:
    virtual ~Opener() = default;

    // Opens the file with the desktop's default handler for its type; does
    // not wait. Fails with the system's text when nothing could be started.
    virtual Result<void> open_file(const std::filesystem::path& path) = 0;
    // Shows the file in the file manager without opening it.
    virtual Result<void> show_file(const std::filesystem::path& path) = 0;
    // Opens a web address in the user's browser (`xdg-open` by argument
    // vector, never a shell); does not wait.
    virtual Result<void> open_address(const std::string& address);
};

// The installed implementation (see installed.h), else `xdg-open` by
// argument vector for opening and `file_manager()` for showing.
std::shared_ptr<Opener> opener();

} // namespace tn::platform
