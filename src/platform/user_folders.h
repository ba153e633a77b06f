#pragma once

// Where the user's folders are. The Windows names stay as the environment
// variables that tests (and users who want another place) can set; when they
// are not set, the XDG folders and the home folder stand in.

#include <filesystem>
#include <string_view>

namespace tn::platform {

// %APPDATA% when set and valid UTF-8, else $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path roaming_data_dir();
// %LOCALAPPDATA% when set and valid UTF-8, else $XDG_CACHE_HOME, else ~/.cache.
std::filesystem::path local_data_dir();
// %USERPROFILE% when set and valid UTF-8, else $HOME, else the password database's home.
std::filesystem::path user_profile_dir();

} // namespace tn::platform
