/*
 * Checks ReloadBudget(3, 60s), which allows at most three reloads in any 60 s window. Only reloads
 * that were allowed count toward the limit. A reload leaves the window once it is exactly 60 s
 * old: the one at 0 s stops counting at 60 s, while 1 s, 2 s and 60 s still fill the window.
 */
#include "src/lib/page_recovery.h"

#include <gtest/gtest.h>

namespace tn::lib {
namespace {

using namespace std::chrono_literals;

TEST(LibPageRecovery, ReloadsUntilTheBudgetOfTheLastMinuteIsSpent)
{
    ReloadBudget budget(3, 60s);
    ReloadBudget::Clock::time_point t0 {};
    EXPECT_TRUE(budget.allow(t0));
    EXPECT_TRUE(budget.allow(t0 + 1s));
    EXPECT_TRUE(budget.allow(t0 + 2s));
    EXPECT_FALSE(budget.allow(t0 + 3s)) << "a page that keeps ending is not reloaded in a loop";
    EXPECT_FALSE(budget.allow(t0 + 59s)) << "a refused reload does not count";
    EXPECT_TRUE(budget.allow(t0 + 60s)) << "the first reload has left the window";
    // At 60 s, the window holds the reloads from 1 s, 2 s and 60 s, so a fourth is refused.
    EXPECT_FALSE(budget.allow(t0 + 60s));
    // By 200 s, every earlier reload has left the window.
    EXPECT_TRUE(budget.allow(t0 + 200s));
}

} // namespace
} // namespace tn::lib
