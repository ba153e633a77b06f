/*
 * Writes a whole buffer to a socket by calling send again until every byte is gone, and turns each
 * failure into a Result error.
 */
#include "src/render_export/socket_send.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>

namespace tn::render_export {

Result<void> send_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer fail with EPIPE instead of raising SIGPIPE. A short
        // write leaves the rest of the buffer for the next round.
        ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return Error("write timed out");
            return Error(std::string(std::strerror(errno)) + " (os error " + std::to_string(errno) + ")");
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

} // namespace tn::render_export
