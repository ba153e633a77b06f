// The merge-note road of the process entry without the desktop host, so that
// git in the tests can run the real driver.

#include "src/cli/cli_main.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv, argv + argc);
    bool merged = arguments.size() >= 2 && arguments[1] == "merge-note" && tn::cli::cli_main(arguments).is_ok();
    std::fflush(nullptr);
    _exit(merged ? 0 : 1);
}
