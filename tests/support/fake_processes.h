/*
 * Records each start and run in the public calls list, with waited true for run and false for
 * start, and answers from public settings: start fails with start_failure when it is non-empty,
 * run always reports exit code 0 whatever the timeout, and can_run looks the program up in
 * installed.
 */
#pragma once

// A Processes that records what would have been started and answers as told.

#include "src/platform/process.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tn::testing {

class FakeProcesses final : public platform::Processes {
public:
    struct Call {
        std::string program;
        std::vector<std::string> arguments;
        bool waited = false;
    };

    Result<void> start(const std::string& program, const std::vector<std::string>& arguments) override
    {
        std::scoped_lock lock(m_mutex);
        // The call is recorded even when start then fails.
        calls.push_back({ program, arguments, false });
        if (!start_failure.empty())
            return Error(start_failure);
        return {};
    }

    Result<int> run(
        const std::string& program, const std::vector<std::string>& arguments, std::chrono::milliseconds) override
    {
        std::scoped_lock lock(m_mutex);
        calls.push_back({ program, arguments, true });
        return 0;
    }

    bool can_run(const std::string& program) const override { return installed.count(program) > 0; }

    std::vector<Call> calls;
    std::set<std::string> installed;
    std::string start_failure; // empty: starts succeed

private:
    std::mutex m_mutex;
};

} // namespace tn::testing
