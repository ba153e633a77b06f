#pragma once

// One runtime per process. Tasks run on an elastic pool: a submitted task
// starts at once on an idle worker or on a new one, so a task that waits
// (network, git, a page) never holds up another. Workers idle for longer
// than a while end themselves.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <string>

namespace tn::runtime {

class Runtime {
public:
    explicit Runtime(std::chrono::milliseconds idle_timeout = std::chrono::seconds(10));
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of the process, created when first needed.
    static Runtime& process();

    // Runs the task on the pool. When it throws, `on_failure` (if given) is
    // called on the same worker with the runtime's text for the failed task.
    void spawn(std::function<void()> task, std::function<void(std::string)> on_failure = {});

    // Runs a blocking job on the pool and hands its result back as a future.
    template<typename F>
    auto blocking(F job) -> std::future<decltype(job())>
    {
        using R = decltype(job());
        auto promise = std::make_shared<std::promise<R>>();
        auto future = promise->get_future();
        spawn([promise, job = std::move(job)]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    job();
                    promise->set_value();
                } else {
                    promise->set_value(job());
                }
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
        return future;
    }

    // Waits until no task runs and none is queued, at most `limit`; true
    // when the pool went quiet in time.
    bool wait_idle(std::chrono::milliseconds limit);

    size_t worker_count() const;
    size_t idle_count() const;

    // The text a failed task is reported with: "task N panicked with message \"...\"".
    static std::string failure_text(uint64_t task_id, std::exception_ptr error);

private:
    struct Job {
        uint64_t id;
        std::function<void()> task;
        std::function<void(std::string)> on_failure;
    };

    void worker_loop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::condition_variable m_quiet;
    std::deque<Job> m_queue;
    size_t m_workers = 0;
    size_t m_idle = 0;
    uint64_t m_next_id = 1;
    bool m_stopping = false;
    std::chrono::milliseconds m_idle_timeout;
};

} // namespace tn::runtime
