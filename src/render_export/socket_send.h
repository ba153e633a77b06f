#pragma once

// Sending whole buffers on the print server's connections.

#include "records/result.h"

#include <string_view>

namespace tn::render_export {

// Sends every byte, going on after interruptions; a socket whose send
// timeout ran out fails with "write timed out", others with the system's text.
Result<void> send_all(int fd, std::string_view bytes);

} // namespace tn::render_export
