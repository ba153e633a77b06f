#pragma once

// Starting a helper program that must not outlive this process: the print
// browser. It is started like spawn_quiet (argument vector, streams on
// /dev/null, a process group of its own) and, besides, is killed by the
// kernel when this process ends however it ends, and is handed the ends of
// pipes as its descriptors 3, 4, ...

#include "records/result.h"

#include <string>
#include <vector>

namespace tn::platform {

// Starts `program` (a path) with `arguments`; `inherited[i]` becomes the
// child's descriptor 3 + i, and no other descriptor of ours reaches it.
// Answers the process id, which is also its process group. The caller ends
// the group and reaps the child (kill_group_and_reap). Fails with the
// system's text when the program could not be started.
Result<int> spawn_tied(
    const std::string& program, const std::vector<std::string>& arguments, const std::vector<int>& inherited);

} // namespace tn::platform
