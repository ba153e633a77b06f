#pragma once

// A clock whose pauses pass at once: virtual time moves by what is slept,
// so waits of minutes run in no time and can be measured exactly.

#include "src/chat_model/bridge.h"

#include <atomic>
#include <chrono>

namespace tn::testing {

class FakeClock final : public chat_model::Clock {
public:
    explicit FakeClock(std::chrono::milliseconds answer_limit = std::chrono::milliseconds(200))
        : m_answer_limit(answer_limit)
    {
    }
    std::chrono::steady_clock::time_point now() override
    {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(m_now.load()));
    }
    void sleep(std::chrono::nanoseconds duration) override
    {
        m_now += duration.count();
        m_slept += duration.count();
        if (on_sleep)
            on_sleep();
    }
    std::chrono::nanoseconds answer_limit() override { return m_answer_limit; }

    std::chrono::milliseconds slept() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(m_slept.load()));
    }
    // Runs during every pause (a test's way to act "meanwhile").
    std::function<void()> on_sleep;

private:
    std::atomic<int64_t> m_now { 0 };
    std::atomic<int64_t> m_slept { 0 };
    std::chrono::nanoseconds m_answer_limit;
};

} // namespace tn::testing
