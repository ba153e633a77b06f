#include "src/platform/user_folders.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace tn::platform {

namespace {

const char* non_empty_env(const char* name)
{
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

std::filesystem::path home_dir()
{
    if (const char* home = non_empty_env("HOME"))
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    // No home at all: the only per-user place left is one named after the uid.
    return std::filesystem::path("/tmp") / ("tessarine-" + std::to_string(getuid()));
}

std::filesystem::path env_or_xdg(const char* windows_name, const char* xdg_name, const char* fallback)
{
    if (const char* value = non_empty_env(windows_name))
        return value;
    if (const char* value = non_empty_env(xdg_name))
        return value;
    return home_dir() / fallback;
}

} // namespace

std::filesystem::path roaming_data_dir() { return env_or_xdg("APPDATA", "XDG_CONFIG_HOME", ".config"); }

std::filesystem::path local_data_dir() { return env_or_xdg("LOCALAPPDATA", "XDG_CACHE_HOME", ".cache"); }

std::filesystem::path user_profile_dir()
{
    if (const char* value = non_empty_env("USERPROFILE"))
        return value;
    return home_dir();
}

} // namespace tn::platform
