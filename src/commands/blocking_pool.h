#pragma once

// An asynchronous command's file, process or network work runs as one job on
// the runtime's blocking pool and is awaited there, so the command's own
// worker stays free for the pool to grow from.

#include "src/runtime/runtime.h"

#include <utility>

namespace tn::commands {

template<typename Job>
auto on_blocking_pool(Job job)
{
    return runtime::Runtime::process().blocking(std::move(job)).get();
}

} // namespace tn::commands
