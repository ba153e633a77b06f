#pragma once

// Keeping the main window's page alive, apart from the toolkit: a page whose
// web process ended is loaded again, but a page that keeps ending is not
// reloaded in a loop.

#include <chrono>
#include <cstddef>
#include <deque>

namespace tn::lib {

class ReloadBudget {
public:
    using Clock = std::chrono::steady_clock;
    explicit ReloadBudget(size_t reloads = 3, Clock::duration window = std::chrono::seconds(60));

    // Whether the page may be loaded again now; counts the reload when so.
    bool allow(Clock::time_point now);

private:
    size_t m_reloads;
    Clock::duration m_window;
    std::deque<Clock::time_point> m_recent;
};

// How long a close request waits for the page to run anything at all (a
// page whose web process ended or hangs never does) before the program ends
// without it; and how long a page that runs but has not subscribed to the
// request yet (it is still starting) is given.
inline constexpr std::chrono::milliseconds kCloseAnswerTime { 5000 };
inline constexpr std::chrono::milliseconds kCloseListenTime { 20000 };
// How long an unanswered close waits for work in progress (saves, recovery
// and state files being written) before the program ends.
inline constexpr std::chrono::milliseconds kFlushTime { 10000 };
// At the end of a desktop session: how long the page has to save its notes
// or write them as recovery files and end the program, and how long work
// still running is waited for after that. A session manager kills what is
// still there a few seconds later.
inline constexpr std::chrono::milliseconds kSessionAnswerTime { 6000 };
inline constexpr std::chrono::milliseconds kSessionFlushTime { 2000 };

} // namespace tn::lib
