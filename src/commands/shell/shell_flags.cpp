/*
 * One process-wide flag, created false on first use.
 */
#include "src/commands/shell/shell_flags.h"

namespace tn::commands {

std::atomic<bool>& force_quit_flag()
{
    static std::atomic<bool> flag { false };
    return flag;
}

} // namespace tn::commands
