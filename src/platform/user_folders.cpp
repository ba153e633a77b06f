#include "src/platform/user_folders.h"

#include "records/text/utf8.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace tn::platform {

namespace {

// A variable that is set, not empty and valid UTF-8 (paths travel as UTF-8
// text to the front end and into the state files).
const char* non_empty_env(const char* name)
{
    const char* value = std::getenv(name);
    return (value && *value && text::is_valid_utf8(value)) ? value : nullptr;
}

// The XDG variables count only when absolute: a relative one would put the
// application's data wherever the program happened to be started.
const char* absolute_env(const char* name)
{
    const char* value = non_empty_env(name);
    return (value && value[0] == '/') ? value : nullptr;
}

std::filesystem::path home_dir()
{
    if (const char* home = absolute_env("HOME"))
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    // No home at all: name the conventional home of users without one, so that
    // every write fails with a plain error instead of landing in a shared or
    // current folder.
    return std::filesystem::path("/nonexistent");
}

std::filesystem::path env_or_xdg(const char* windows_name, const char* xdg_name, const char* fallback)
{
    if (const char* value = non_empty_env(windows_name))
        return value;
    if (const char* value = absolute_env(xdg_name))
        return value;
    return home_dir() / fallback;
}

} // namespace

std::filesystem::path roaming_data_dir()
{
    return env_or_xdg("APPDATA", "XDG_CONFIG_HOME", ".config");
}

std::filesystem::path local_data_dir()
{
    return env_or_xdg("LOCALAPPDATA", "XDG_CACHE_HOME", ".cache");
}

std::filesystem::path user_profile_dir()
{
    if (const char* value = non_empty_env("USERPROFILE"))
        return value;
    return home_dir();
}

} // namespace tn::platform
