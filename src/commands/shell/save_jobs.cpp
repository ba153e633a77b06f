/*
 * Counts the running saves under one mutex. Each end lowers the count and wakes every waiter on
 * the step to zero, and wait_for_saves blocks until then or until its limit passes.
 */
#include "src/commands/shell/save_jobs.h"

namespace tn::commands {

void SaveJobs::begin()
{
    std::scoped_lock lock(m_mutex);
    ++m_running;
}

void SaveJobs::end()
{
    std::scoped_lock lock(m_mutex);
    // The count never goes below zero.
    if (m_running > 0 && --m_running == 0)
        m_idle.notify_all();
}

size_t SaveJobs::running() const
{
    std::scoped_lock lock(m_mutex);
    return m_running;
}

bool SaveJobs::wait_for_saves(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, limit, [this] { return m_running == 0; });
}

SaveJobs& save_jobs()
{
    static SaveJobs jobs;
    return jobs;
}

} // namespace tn::commands
