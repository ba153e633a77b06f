#pragma once

#include <functional>

namespace tn::lib {

// Runs the function on the GTK main thread, soon; callable from any thread.
void run_on_main_thread(std::function<void()> function);

} // namespace tn::lib
