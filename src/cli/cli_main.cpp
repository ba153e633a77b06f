#include "src/cli/cli_main.h"

#include <cstdio>

namespace tn::cli {

Result<void> cli_main(const std::vector<std::string>&)
{
    // The merge driver comes with git sync; until then every merge fails
    // loudly so that git keeps the conflict instead of taking a guess.
    std::fputs("tessarine merge-note: the merge driver is not available in this build yet\n", stderr);
    return Error("the merge driver is not available in this build yet");
}

} // namespace tn::cli
