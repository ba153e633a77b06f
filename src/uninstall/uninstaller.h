#pragma once

// The separate uninstaller program that lies beside Tessarine's executable.

#include "records/result.h"
#include "src/platform/process.h"

#include <filesystem>
#include <string_view>

namespace tn::uninstall {

inline constexpr std::string_view kUninstallerName = "uninstall";

// The answers of `uninstall_app`.
inline constexpr std::string_view kStartedUninstaller = "uninstaller";
inline constexpr std::string_view kPortable = "portable";

// Starts "uninstall" from the folder of `program` with no arguments, without
// waiting. Answers "uninstaller" only when it actually started; no program
// file, no uninstaller, or a failed start answer "portable", so that the
// front end tells the user how to remove this copy by hand.
std::string_view start_uninstaller(const Result<std::filesystem::path>& program, platform::Processes& processes);

} // namespace tn::uninstall
