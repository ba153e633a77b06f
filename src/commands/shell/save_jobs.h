#pragma once

// The saves that are writing right now. The save code registers each job
// for as long as it writes, so that ending the program can wait for an edit
// being written instead of cutting it off halfway.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace tn::commands {

class SaveJobs {
public:
    // Marks one save as running for the life of the object.
    class Job {
    public:
        explicit Job(SaveJobs& jobs)
            : m_jobs(&jobs)
        {
            m_jobs->begin();
        }
        ~Job()
        {
            if (m_jobs)
                m_jobs->end();
        }
        Job(Job&& other) noexcept
            : m_jobs(other.m_jobs)
        {
            other.m_jobs = nullptr;
        }
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;
        Job& operator=(Job&&) = delete;

    private:
        SaveJobs* m_jobs;
    };

    void begin();
    void end();
    size_t running() const;

    // Waits until no save is running, at most `limit`; answers whether every
    // save had finished.
    bool wait_for_saves(std::chrono::milliseconds limit);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    size_t m_running = 0;
};

// The process's save registry.
SaveJobs& save_jobs();

// Shorthands on the process's registry.
inline SaveJobs::Job begin_save_job()
{
    return SaveJobs::Job(save_jobs());
}
inline bool wait_for_saves(std::chrono::milliseconds limit)
{
    return save_jobs().wait_for_saves(limit);
}

} // namespace tn::commands
