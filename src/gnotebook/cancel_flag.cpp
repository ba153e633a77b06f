/*
 * One process-wide atomic flag, false at first, shared by reference.
 */
#include "src/gnotebook/cancel_flag.h"

namespace tn::gnotebook {

std::atomic<bool>& cancel_flag()
{
    static std::atomic<bool> flag { false };
    return flag;
}

} // namespace tn::gnotebook
