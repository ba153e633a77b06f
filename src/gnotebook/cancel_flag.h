#pragma once

#include <atomic>

namespace tn::gnotebook {

// Raised by the front end to stop an upload of notes or media between two
// items; an upload lowers it when it begins.
std::atomic<bool>& cancel_flag();

} // namespace tn::gnotebook
