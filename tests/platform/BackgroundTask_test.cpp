/*
 * Runs tasks on one-thread pools and checks who executes them, when they are dropped and how
 * failures travel. Gates fix the interleaving: a test either keeps the pool's thread occupied so a
 * task stays queued, or waits until the task is known to be running. From there it either asks for
 * the value or lets go of the handle, and checks the effect on the run.
 */
#include "platform/BackgroundTask.h"

#include "support/Gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tavren {
namespace {

using test::Gate;

// A pool of one thread, held by a job until `release`: tasks started on it stay queued.
struct BusyPool {
    WorkerPool pool{1, TaskPriority::utility};
    Gate held;
    Gate release;

    BusyPool()
    {
        pool.post([this] {
            held.open();
            release.wait();
        });
        // Returns only once the job occupies the thread, so a task started afterwards cannot be
        // picked up.
        EXPECT_TRUE(held.wait());
    }
    ~BusyPool()
    {
        // The gates are declared after the pool and so destroyed before it; the job waiting on
        // them has to be let go and the pool shut down first.
        release.open();
        pool.shutdown();
    }
};

TEST(BackgroundTask, WaitingForAQueuedRunRunsItOnTheWaitingThread)
{
    BusyPool busy;
    std::atomic<int> runs = 0;
    std::thread::id ranOn;
    std::thread::id completedOn;
    const auto task = BackgroundTask<int>::start(
        [&](std::stop_token) {
            ++runs;
            ranOn = std::this_thread::get_id();
            return 7;
        },
        [&](const int& value) {
            EXPECT_EQ(value, 7);
            completedOn = std::this_thread::get_id();
        },
        busy.pool);
    EXPECT_FALSE(task->isFinished());
    // The pool's only thread is busy: a wait for the pool would never end.
    EXPECT_EQ(task->value(), 7);
    EXPECT_TRUE(task->isFinished());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    // The destructor opens this gate and shuts the pool down again, so both calls must stand being
    // repeated.
    busy.release.open();
    busy.pool.shutdown();
    EXPECT_EQ(runs, 1); // the pool found it taken
}

TEST(BackgroundTask, LettingGoOfAQueuedRunDropsItAndWhatItHolds)
{
    BusyPool busy;
    std::atomic<bool> ran = false;
    auto held = std::make_shared<int>(1);
    const std::weak_ptr<int> watch = held;
    auto task = BackgroundTask<int>::start([&ran, held = std::move(held)](std::stop_token) {
        ran = true;
        return *held;
    }, {}, busy.pool);
    task.reset();
    // The closure held the only shared owner, so expiry shows that the queued closure is destroyed
    // while the pool's thread is still blocked.
    EXPECT_TRUE(watch.expired());
    busy.release.open();
    busy.pool.shutdown();
    EXPECT_FALSE(ran);
}

TEST(BackgroundTask, LettingGoOfARunningRunCancelsItAndWaitsForIt)
{
    WorkerPool pool(1, TaskPriority::utility);
    Gate started;
    std::atomic<bool> ended = false;
    auto task = BackgroundTask<int>::start([&](std::stop_token cancellation) {
        started.open();
        std::mutex mutex;
        std::condition_variable_any stopped;
        std::unique_lock lock(mutex);
        // The predicate is never true, so only a stop request ends this wait.
        stopped.wait(lock, cancellation, [] { return false; });
        ended = true;
        return 0;
    }, {}, pool);
    // Without this wait the reset could find the run still queued and drop it, leaving `ended`
    // false.
    ASSERT_TRUE(started.wait());
    task.reset();
    EXPECT_TRUE(ended);
}

TEST(BackgroundTask, AFailedRunRethrowsToWhoeverWaits)
{
    WorkerPool pool(1, TaskPriority::utility);
    bool completed = false;
    const auto task = BackgroundTask<int>::start([](std::stop_token) -> int { throw std::runtime_error("unreadable"); },
                                                 [&](const int&) { completed = true; }, pool);
    EXPECT_THROW(task->value(), std::runtime_error);
    EXPECT_TRUE(task->isFinished());
    EXPECT_FALSE(completed);
    // The pool goes on.
    EXPECT_EQ(BackgroundTask<int>::start([](std::stop_token) { return 3; }, {}, pool)->value(), 3);
}

} // namespace
} // namespace tavren
