/*
 * Writes a private log by appending or truncating, and gives up silently on the first failed open
 * or write.
 */
#include "src/atomic/private_log.h"

#include "records/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tn::atomic {

void write_private_log(const std::filesystem::path& file, std::string_view text, LogWrite how)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, so text never goes through a link.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (how == LogWrite::Append ? O_APPEND : O_TRUNC);
    UniqueFd fd(::open(file.c_str(), flags, 0600));
    if (!fd)
        return;
    (void)::fchmod(fd.get(), 0600);
    while (!text.empty()) {
        ssize_t written = ::write(fd.get(), text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<size_t>(written));
    }
}

} // namespace tn::atomic
