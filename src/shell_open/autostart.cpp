/*
 * Switches starting with the session on and off through an XDG autostart desktop entry under the
 * configuration folder. Enabling writes a ".tmp" sibling and renames it over the entry. A reader
 * then sees the old file or the new one whole, never a partial write. Disabling removes the entry,
 * and the enabled check only tests for a regular file at that path.
 */
#include "src/shell_open/autostart.h"

#include "src/shell_open/desktop_files.h"

#include <fstream>
#include <system_error>

namespace tn::shell_open {

std::filesystem::path autostart_entry_path()
{
    return config_home() / "autostart" / "tessarine.desktop";
}

Result<void> enable_autostart(const std::filesystem::path& program)
{
    std::filesystem::path entry = autostart_entry_path();
    if (entry.empty())
        return Error("No configuration folder is known for this user.");
    std::error_code error;
    std::filesystem::create_directories(entry.parent_path(), error);
    if (error)
        return Error(error.message());
    std::filesystem::path temporary = entry;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        // The program path goes through exec_argument so that spaces, quotes and "%" survive
        // desktop-file parsing.
        out << "[Desktop Entry]\nType=Application\nName=Tessarine\nExec=" << exec_argument(program.string())
            << "\nX-GNOME-Autostart-enabled=true\nNoDisplay=false\n";
        if (!out.flush())
            return Error("The autostart entry could not be written.");
    }
    std::filesystem::rename(temporary, entry, error);
    if (error)
        return Error(error.message());
    return {};
}

Result<void> disable_autostart()
{
    std::error_code error;
    // Removing a missing file sets no error, so disabling twice succeeds.
    std::filesystem::remove(autostart_entry_path(), error);
    if (error)
        return Error(error.message());
    return {};
}

bool autostart_enabled()
{
    std::error_code error;
    return std::filesystem::is_regular_file(autostart_entry_path(), error);
}

} // namespace tn::shell_open
