#include "platform/WorkerPool.h"

#include "support/Gate.h"
#include "support/ThreadCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace tavren {
namespace {

using test::Gate;
using test::processThreadCount;

// What the jobs of one case saw.
struct Record {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    int finished = 0;

    void ran()
    {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
        ++finished;
    }
};

struct PoolCase {
    const char* name;
    int threads;
    int jobs;     // counted jobs, queued behind jobs that hold every thread
    int throwing; // jobs that throw before those, on every thread in turn
    int nested;   // counted jobs posted from inside counted jobs
};

TEST(WorkerPool, RunsEveryQueuedJobOnItsOwnThreadsAndJoinsThemAtShutdown)
{
    const PoolCase cases[] = {
        {"one thread", 1, 5, 0, 0},
        {"several threads", 3, 40, 0, 0},
        {"jobs that throw", 2, 10, 6, 0},
        {"jobs that post jobs", 3, 12, 0, 12},
        {"nothing queued", 4, 0, 0, 0},
    };
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = processThreadCount();
        Record record;
        {
            WorkerPool pool(c.threads, TaskPriority::utility);
            EXPECT_EQ(pool.size(), c.threads);
            EXPECT_EQ(processThreadCount(), before + c.threads);

            for (int i = 0; i < c.throwing; ++i) {
                pool.post([i] {
                    if (i % 2 == 0) {
                        throw std::runtime_error("a failing job");
                    }
                    throw 42;
                });
            }
            // Every thread takes one of these and waits in it until all have: only threads
            // that run side by side get through. Whatever threw before did not end a thread.
            std::atomic<int> arrived = 0;
            Gate allArrived;
            Gate released;
            for (int i = 0; i < c.threads; ++i) {
                pool.post([&] {
                    if (++arrived == c.threads) {
                        allArrived.open();
                    }
                    released.wait();
                });
            }
            ASSERT_TRUE(allArrived.wait());
            // These wait in the queue: every thread is held.
            for (int i = 0; i < c.jobs; ++i) {
                pool.post([&, i] {
                    record.ran();
                    if (i < c.nested) {
                        pool.post([&] { record.ran(); });
                    }
                });
            }
            std::thread opener([&] { released.open(); });
            pool.shutdown();
            opener.join();

            // All queued jobs and those they posted ran before shutdown returned, none on
            // the caller's thread, and the pool's threads are gone.
            EXPECT_EQ(record.finished, c.jobs + c.nested);
            EXPECT_LE(static_cast<int>(record.threads.size()), c.threads);
            EXPECT_FALSE(record.threads.contains(std::this_thread::get_id()));
            EXPECT_EQ(processThreadCount(), before);

            // Nothing is left to run a later job: it runs at once on the caller's thread.
            pool.post([&] { record.ran(); });
            EXPECT_EQ(record.finished, c.jobs + c.nested + 1);
            EXPECT_TRUE(record.threads.contains(std::this_thread::get_id()));
        }
        EXPECT_EQ(processThreadCount(), before);
    }
}

} // namespace
} // namespace tavren
