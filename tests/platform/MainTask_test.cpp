// Steps of the main thread's coroutines handed off with runOffMain run on the shared
// userInitiated pool: however many wait at once, the process gains no thread for them, and
// each runs at the priority of the main thread, so the threads a step starts (a recording's
// grabber and writers) keep that priority too.
#include "platform/MainTask.h"
#include "platform/WorkerPool.h"
#include "support/Gate.h"
#include "support/SpinUntil.h"
#include "support/ThreadCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace tavren {
namespace {

using test::Gate;
using test::processThreadCount;
using test::spinUntil;

int currentNiceness()
{
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

MainTask<int> offMain(std::function<int()> step)
{
    co_return co_await runOffMain(std::move(step));
}

TEST(RunOffMain, RunsOnTheSharedPoolAtTheMainThreadsPriority)
{
    WorkerPool& pool = WorkerPool::shared(TaskPriority::userInitiated);
    const int before = processThreadCount();
    const int steps = pool.size() + 3;
    std::atomic<int> arrived = 0;
    Gate allThreadsHeld;
    Gate released;
    std::vector<MainTask<int>> tasks;
    for (int i = 0; i < steps; ++i) {
        tasks.push_back(offMain([&] {
            if (++arrived == pool.size()) {
                allThreadsHeld.open();
            }
            released.wait();
            return currentNiceness();
        }));
    }
    ASSERT_TRUE(allThreadsHeld.wait());
    // Every thread of the pool is held: the other steps wait in its queue, on no thread.
    EXPECT_LE(processThreadCount(), before);
    EXPECT_EQ(arrived, pool.size());

    released.open();
    ASSERT_TRUE(spinUntil([&] {
        for (const MainTask<int>& task : tasks) {
            if (!task.isDone()) {
                return false;
            }
        }
        return true;
    }));
    EXPECT_EQ(arrived, steps);
    const int mainNiceness = currentNiceness();
    for (const MainTask<int>& task : tasks) {
        EXPECT_EQ(task.result(), mainNiceness);
    }
}

// A failure of a step reaches the coroutine that awaits it, on the main thread.
TEST(RunOffMain, HandsAFailureToTheAwaitingCoroutine)
{
    MainTask<int> task = offMain([]() -> int { throw std::runtime_error("no display"); });
    ASSERT_TRUE(spinUntil([&] { return task.isDone(); }));
    EXPECT_THROW(task.result(), std::runtime_error);
}

} // namespace
} // namespace tavren
