/*
 * Runs submitted tasks on a pool of detached threads that grows on demand and shrinks as workers
 * sit idle. spawn queues a Job under the one mutex and either wakes an idle worker or starts a new
 * one. worker_loop pops jobs, runs them without the lock and reports exceptions through the job's
 * callback. Three condition variables share the mutex: m_wake wakes idle workers, m_quiet lets
 * wait_idle see the pool settle, and m_drained lets the destructor wait until every worker has
 * ended.
 */
#include "src/runtime/runtime.h"

#include <thread>

namespace tn::runtime {

Runtime::Runtime(std::chrono::milliseconds idle_timeout)
    : m_idle_timeout(idle_timeout)
{
}

Runtime::~Runtime()
{
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_wake.notify_all();
    // Idle workers wake at once on m_stopping. A worker leaves only when the queue is empty, so
    // queued jobs still run and busy workers finish their task before the wait ends.
    m_drained.wait(lock, [this] { return m_workers == 0; });
}

Runtime& Runtime::process()
{
    // Never destroyed: detached tasks may still run while the process ends.
    static Runtime* runtime = new Runtime();
    return *runtime;
}

void Runtime::spawn(std::function<void()> task, std::function<void(std::string)> on_failure)
{
    std::scoped_lock lock(m_mutex);
    m_queue.push_back(Job { m_next_id++, std::move(task), std::move(on_failure) });
    // Grow whenever the queue holds more jobs than there are idle workers, so
    // a job never waits behind another one that blocks.
    if (m_idle < m_queue.size()) {
        // The queue size already includes the new job. With one idle worker and one queued job,
        // that worker is woken. With one idle worker and two queued jobs, a thread is started. The
        // count rises before the thread exists, so the destructor waits for it.
        ++m_workers;
        std::thread([this] { worker_loop(); }).detach();
    } else {
        m_wake.notify_one();
    }
}

void Runtime::worker_loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_queue.empty()) {
            if (m_stopping)
                break;
            ++m_idle;
            m_quiet.notify_all();
            // This is false only when the timeout ran out with nothing queued and no stop, and
            // that worker then ends. A spurious wake is absorbed by the predicate.
            bool woke = m_wake.wait_for(lock, m_idle_timeout, [this] { return !m_queue.empty() || m_stopping; });
            --m_idle;
            if (!woke)
                break;
            continue;
        }
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // The lock is dropped while the task runs, so other workers and spawn carry on and a task
        // may spawn more tasks.
        lock.unlock();
        try {
            job.task();
        } catch (...) {
            if (job.on_failure) {
                try {
                    job.on_failure(failure_text(job.id, std::current_exception()));
                } catch (...) {
                    // A failing report must not take the worker down.
                }
            }
        }
        lock.lock();
    }
    --m_workers;
    if (m_workers == 0)
        m_drained.notify_all();
    // Waiters are also notified on exit, because a worker that ends changes m_workers, which
    // wait_idle compares with m_idle.
    m_quiet.notify_all();
}

bool Runtime::wait_idle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // Quiet means nothing is queued and every live worker is idle; with no workers at all this
    // holds at once.
    return m_quiet.wait_for(lock, limit, [this] { return m_queue.empty() && m_idle == m_workers; });
}

size_t Runtime::worker_count() const
{
    std::scoped_lock lock(m_mutex);
    return m_workers;
}

size_t Runtime::idle_count() const
{
    std::scoped_lock lock(m_mutex);
    return m_idle;
}

std::string Runtime::failure_text(uint64_t task_id, std::exception_ptr error)
{
    std::string message = "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    std::string quoted;
    for (char c : message) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // An exception whose what() is bad "x" in task 3 gives: task 3 panicked with message "bad
    // \"x\"". An exception not derived from std::exception keeps "unknown error".
    return "task " + std::to_string(task_id) + " panicked with message \"" + quoted + "\"";
}

} // namespace tn::runtime
