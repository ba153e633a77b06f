#pragma once

// Work that may recurse deeply inside a library, run on a thread of its own
// whose stack is `bytes` large, whatever the calling thread's stack is. The
// caller waits for it. Only the stack pages the work touches are committed.

#include <cstddef>
#include <functional>

namespace tn::platform {

// False when no such thread could be made; the job has then not run.
bool run_on_large_stack(size_t bytes, const std::function<void()>& job);

} // namespace tn::platform
