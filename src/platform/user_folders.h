#pragma once

// Where the user's folders are. The Windows names stay as the environment
// variables that tests (and users who want another place) can set; when they
// are not set, the XDG folders and the home folder stand in.

#include <filesystem>

namespace tn::platform {

// %APPDATA% when set, else $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path roaming_data_dir();
// %LOCALAPPDATA% when set, else $XDG_CACHE_HOME, else ~/.cache.
std::filesystem::path local_data_dir();
// %USERPROFILE% when set, else $HOME, else the password database's home.
std::filesystem::path user_profile_dir();

} // namespace tn::platform
