#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tn::lib {

// The two roads out of the process entry, so that tests can see which one a
// command line takes without starting either.
struct EntryRoads {
    // The merge driver: gets the whole argument list; true when the merge succeeded.
    std::function<bool(const std::vector<std::string>&)> merge_driver;
    // The desktop application; returns the exit status when it ends.
    std::function<int()> desktop;
};

// Chooses the road from the argument list (program path first): "merge-note"
// as the first argument after the program path, exactly, starts the merge
// driver (status 0 or 1); anything else starts the desktop application.
int entry_main(const std::vector<std::string>& arguments, const EntryRoads& roads);

} // namespace tn::lib
