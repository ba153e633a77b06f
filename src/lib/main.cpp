/*
 * Program entry: entry_main chooses one of two roads, the merge driver (the command-line tool,
 * with success as true) or the desktop run.
 */
#include "src/cli/cli_main.h"
#include "src/lib/entry.h"
#include "src/lib/run.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv, argv + argc);
    int status = tn::lib::entry_main(arguments,
        tn::lib::EntryRoads {
            .merge_driver = [](const std::vector<std::string>& list) { return tn::cli::cli_main(list).is_ok(); },
            .desktop = [&arguments] { return tn::lib::run(arguments); },
        });
    // Detached workers may still run; end without racing static destructors.
    std::fflush(nullptr);
    // _exit skips static destructors and atexit handlers, so the flush above is what writes
    // pending output.
    _exit(status);
}
