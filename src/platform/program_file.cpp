/*
 * Reads the /proc/self/exe link to learn the running executable's path, failing with the system's
 * text and number when the link cannot be read. When the kernel has marked the target " (deleted)"
 * and a file exists at the unmarked path, that path is answered instead.
 */
#include "src/platform/program_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace tn::platform {

Result<std::filesystem::path> running_program_file()
{
    std::string buffer(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0)
        return Error(std::string(std::strerror(errno)) + " (os error " + std::to_string(errno) + ")");
    // readlink does not report truncation, so a result that fills all 4096 bytes may be cut short
    // and is refused.
    if (static_cast<size_t>(length) >= buffer.size())
        return Error("The program's path is too long.");
    buffer.resize(static_cast<size_t>(length));

    constexpr std::string_view deleted = " (deleted)";
    if (buffer.size() > deleted.size()
        && buffer.compare(buffer.size() - deleted.size(), deleted.size(), deleted) == 0) {
        std::string current = buffer.substr(0, buffer.size() - deleted.size());
        std::error_code error;
        if (std::filesystem::exists(current, error))
            return std::filesystem::path(current);
    }
    return std::filesystem::path(buffer);
}

} // namespace tn::platform
