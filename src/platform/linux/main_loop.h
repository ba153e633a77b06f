#pragma once

// Running work on the toolkit's thread from any thread. On that thread the
// work runs at once; elsewhere it is queued to the main loop and the caller
// waits for it (never a caller on the main loop's own thread, so a waiting
// main loop cannot deadlock).

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include <glib.h>

namespace tn::platform::linux_desktop {

inline bool on_main_thread()
{
    return g_main_context_is_owner(g_main_context_default());
}

// Queues the function to the main loop; it always runs later, never at once.
inline void post_to_main(std::function<void()> function)
{
    auto* boxed = new std::function<void()>(std::move(function));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The function's result, or nothing when the main loop did not run it in
// time (it may still run later, so it must own everything it uses).
template<typename F>
auto on_main(F function, std::chrono::milliseconds limit = std::chrono::seconds(10))
    -> std::optional<decltype(function())>
{
    using R = decltype(function());
    if (on_main_thread())
        return function();
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(function));
    auto future = task->get_future();
    post_to_main([task] { (*task)(); });
    if (future.wait_for(limit) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

} // namespace tn::platform::linux_desktop
