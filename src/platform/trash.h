#pragma once

// Moving a file to the user's trash, from where the user can restore it.

#include "records/result.h"

#include <filesystem>
#include <memory>

namespace tn::platform {

class Trash {
public:
    virtual ~Trash() = default;
    // Fails with the trash's own text when it refuses; never deletes for good.
    virtual Result<void> move_to_trash(const std::filesystem::path& path) = 0;
};

// The installed implementation, else the GIO trash (src/platform/linux).
std::shared_ptr<Trash> trash();

} // namespace tn::platform
