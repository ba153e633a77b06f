/*
 * Builds desktop.ini text naming the icon file at index zero.
 */
#include "src/platform/folder_icon.h"

namespace tn::platform {

std::string desktop_ini_text(const std::string& icon_path)
{
    return "[.ShellClassInfo]\r\nIconResource=" + icon_path + ",0\r\n";
}

} // namespace tn::platform
