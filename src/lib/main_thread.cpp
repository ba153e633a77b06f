/*
 * Queues a function on GLib's default main context, boxed on the heap so it survives until the
 * context runs it.
 */
#include "src/lib/main_thread.h"

#include <glib.h>

namespace tn::lib {

void run_on_main_thread(std::function<void()> function)
{
    auto* boxed = new std::function<void()>(std::move(function));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            // Runs once; the destroy notify given below then deletes the box.
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace tn::lib
