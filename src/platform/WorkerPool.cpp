#include "platform/WorkerPool.h"

#include "platform/Logger.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace tavren {

namespace {
constexpr Logger logger("WorkerPool");
} // namespace

void setCurrentThreadPriority(TaskPriority priority)
{
    int niceness = 0;
    switch (priority) {
    case TaskPriority::utility:
        niceness = 10;
        break;
    case TaskPriority::userInitiated:
        return;
    }
    // On Linux every thread has a nice value of its own: the process identifier slot takes
    // the thread's identifier. A process started nicer than that stays as nice as it is.
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && current >= niceness) {
        return;
    }
    if (setpriority(PRIO_PROCESS, thread, niceness) != 0) {
        logger.warning(std::string("Couldn't lower the thread's priority: ") + std::strerror(errno));
    }
}

WorkerPool::WorkerPool(int threads, TaskPriority priority) : size_(std::max(1, threads))
{
    running_ = size_;
    threads_.reserve(static_cast<std::size_t>(size_));
    for (int i = 0; i < size_; ++i) {
        threads_.emplace_back([this, priority] {
            setCurrentThreadPriority(priority);
            run();
        });
    }
}

namespace {

template <TaskPriority priority>
WorkerPool& sharedPool(unsigned mostThreads)
{
    static WorkerPool pool(static_cast<int>(std::min(mostThreads, std::max(1U, std::thread::hardware_concurrency()))),
                           priority);
    // Jobs use statics made after the pool (buffers, caches, log sinks) that static
    // destruction would take from under them: the pool ends with the application object
    // instead, when every window and editor is gone and the statics are not.
    static const bool endsWithTheApplication = [] {
        qAddPostRoutine([] { pool.shutdown(); });
        return true;
    }();
    (void)endsWithTheApplication;
    return pool;
}

} // namespace

WorkerPool& WorkerPool::shared(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::userInitiated:
        return sharedPool<TaskPriority::userInitiated>(2);
    case TaskPriority::utility:
        break;
    }
    return sharedPool<TaskPriority::utility>(4);
}

void WorkerPool::post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        if (running_ > 0) {
            queue_.push_back(std::move(job));
            wake_.notify_one();
            return;
        }
    }
    job();
}

void WorkerPool::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

void WorkerPool::run()
{
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                --running_;
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            job();
        } catch (const std::exception& error) {
            logger.error(std::string("A background job failed: ") + error.what());
        } catch (...) {
            logger.error("A background job failed with an unknown exception");
        }
    }
}

void runInBackground(std::function<void()> work)
{
    WorkerPool::shared().post(std::move(work));
}

} // namespace tavren
