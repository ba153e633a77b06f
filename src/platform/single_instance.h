#pragma once

// One running instance per user profile. The first start listens; a later
// start hands its argument list and working folder to it and ends.

#include "records/result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tn::platform {

struct ForwardedStart {
    std::vector<std::string> arguments; // program path first, as received
    std::string working_folder;
};

class SingleInstance {
public:
    using OnForward = std::function<void(ForwardedStart)>;

    virtual ~SingleInstance() = default;

    enum class Role { Primary, Forwarded };

    // Becomes the running instance, or hands `start` to the one that runs.
    // `on_forward` is called (on a worker thread) for each later start.
    static Result<std::pair<Role, std::unique_ptr<SingleInstance>>> claim(
        const std::filesystem::path& profile_key, const ForwardedStart& start, OnForward on_forward);
};

} // namespace tn::platform
