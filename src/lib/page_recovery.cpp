/*
 * Sliding-window limit on how often a page is reloaded.
 */
#include "src/lib/page_recovery.h"

namespace tn::lib {

ReloadBudget::ReloadBudget(size_t reloads, Clock::duration window)
    : m_reloads(reloads)
    , m_window(window)
{
}

bool ReloadBudget::allow(Clock::time_point now)
{
    // Forgets reloads a full window old; with 3 per 60 s, a fourth within 60 s is refused and not
    // recorded.
    while (!m_recent.empty() && now - m_recent.front() >= m_window)
        m_recent.pop_front();
    if (m_recent.size() >= m_reloads)
        return false;
    m_recent.push_back(now);
    return true;
}

} // namespace tn::lib
