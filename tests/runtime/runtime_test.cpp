#include "src/runtime/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>

namespace tn::runtime {
namespace {

TEST(RuntimePool, GrowsWhileEveryWorkerWaits)
{
    // Eight tasks that each wait for all the others can only finish when the
    // pool runs them all at once.
    Runtime runtime;
    constexpr int kTasks = 8;
    std::latch all_started(kTasks);
    std::vector<std::future<void>> done;
    for (int i = 0; i < kTasks; ++i) {
        done.push_back(runtime.blocking([&] {
            all_started.count_down();
            all_started.wait();
        }));
    }
    for (auto& future : done)
        ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_GE(runtime.worker_count(), static_cast<size_t>(kTasks));
}

TEST(RuntimePool, AThrowingTaskIsReportedAndThePoolCarriesOn)
{
    Runtime runtime;
    std::promise<std::string> report;
    runtime.spawn([] { throw std::runtime_error("bad \"input\""); },
        [&](std::string text) { report.set_value(std::move(text)); });
    std::string text = report.get_future().get();
    EXPECT_TRUE(text.starts_with("task ")) << text;
    EXPECT_TRUE(text.ends_with(" panicked with message \"bad \\\"input\\\"\"")) << text;

    auto after = runtime.blocking([] { return 42; });
    EXPECT_EQ(after.get(), 42);
    auto rethrown = runtime.blocking([]() -> int { throw std::runtime_error("job failed"); });
    EXPECT_THROW(rethrown.get(), std::runtime_error);
}

TEST(RuntimePool, IdleWorkersEndThemselves)
{
    Runtime runtime(std::chrono::milliseconds(50));
    runtime.blocking([] {}).get();
    for (int i = 0; i < 100 && runtime.worker_count() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(runtime.worker_count(), 0u);
}

TEST(RuntimePool, WaitIdleWaitsForRunningWorkWithinItsLimit)
{
    Runtime runtime;
    EXPECT_TRUE(runtime.wait_idle(std::chrono::milliseconds(10))) << "an empty pool is quiet";

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished { false };
    runtime.spawn([&] {
        released.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    EXPECT_FALSE(runtime.wait_idle(std::chrono::milliseconds(50))) << "a task still runs";
    release.set_value();
    EXPECT_TRUE(runtime.wait_idle(std::chrono::seconds(10)));
    EXPECT_TRUE(finished.load()) << "quiet only once the task has finished";
}

} // namespace
} // namespace tn::runtime
