/*
 * Picks the merge driver or the desktop application from the argument list and returns that road's
 * exit status.
 */
#include "src/lib/entry.h"

namespace tn::lib {

int entry_main(const std::vector<std::string>& arguments, const EntryRoads& roads)
{
    if (arguments.size() >= 2 && arguments[1] == "merge-note")
        return roads.merge_driver(arguments) ? 0 : 1;
    return roads.desktop();
}

} // namespace tn::lib
