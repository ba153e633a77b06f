#pragma once

#include <string>
#include <vector>

namespace tn::lib {

// Builds and runs the desktop application; returns the exit status when the
// event loop ends. `arguments` is the process's list, program path first.
int run(const std::vector<std::string>& arguments);

} // namespace tn::lib
