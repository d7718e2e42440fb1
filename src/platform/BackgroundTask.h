#pragma once
// One computation run by the worker pool, whose result any number of callers can wait for.
// Cancelling only requests a stop through the token the computation is handed, which it
// checks where it can stop (and passes on to the steps it calls); the computation itself
// tears down what it built.
// The handle's owners share it: the last one to let go cancels the run; a run not started
// yet never starts (what it captured goes with the handle), and one under way is waited
// for, so no computation outlives the state it works on. Waiting for the value of a run
// still queued runs it on the waiting thread instead: a pool job may wait for a task
// without waiting for the pool.

#include "platform/WorkerPool.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

namespace tavren {

template <typename Result>
class BackgroundTask {
public:
    using Work = std::function<Result(std::stop_token cancellation)>;
    // Runs on the thread that ran the computation, right after the result is stored; hand
    // the result on to the main thread from there.
    using Completion = std::function<void(const Result&)>;

    static std::shared_ptr<BackgroundTask> start(Work work, Completion completion = {},
                                                 WorkerPool& pool = WorkerPool::shared())
    {
        std::shared_ptr<BackgroundTask> task(new BackgroundTask);
        task->run_->work = std::move(work);
        task->run_->completion = std::move(completion);
        pool.post([run = task->run_] { run->runIfQueued(); });
        return task;
    }

    ~BackgroundTask()
    {
        cancel();
        Work unstarted;
        Completion unused;
        std::unique_lock lock(run_->mutex);
        switch (run_->stage) {
        case Stage::queued:
            run_->stage = Stage::ended;
            unstarted = std::move(run_->work);
            unused = std::move(run_->completion);
            break;
        case Stage::running:
            // Let go of by its own completion, the run touches no state after that.
            if (run_->runner != std::this_thread::get_id()) {
                run_->changed.wait(lock, [this] { return run_->stage == Stage::ended; });
            }
            break;
        case Stage::ended:
            break;
        }
    }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    void cancel() { run_->cancellation.request_stop(); }
    bool isCancelled() const { return run_->cancellation.stop_requested(); }

    bool isFinished() const
    {
        std::lock_guard lock(run_->mutex);
        return run_->result.has_value() || run_->error;
    }

    // Blocks until the computation has returned, and rethrows what it threw. The result
    // never changes afterwards.
    const Result& value() const
    {
        run_->runIfQueued();
        std::unique_lock lock(run_->mutex);
        run_->changed.wait(lock, [this] { return run_->result.has_value() || run_->error; });
        if (run_->error) {
            std::rethrow_exception(run_->error);
        }
        return *run_->result;
    }

private:
    enum class Stage { queued, running, ended };

    // Shared by the handle and the pool's job, which may outlive the handle.
    struct Run {
        std::stop_source cancellation;
        std::mutex mutex;
        std::condition_variable changed;
        Stage stage = Stage::queued;         // guarded by mutex
        std::thread::id runner;              // guarded by mutex
        Work work;                           // taken by whoever starts the run, under mutex
        Completion completion;               // likewise
        std::optional<Result> result;        // set once under mutex, read-only afterwards
        std::exception_ptr error;            // likewise

        // Runs the computation on the calling thread unless it was started or let go of.
        void runIfQueued()
        {
            Work running;
            Completion done;
            {
                std::lock_guard lock(mutex);
                if (stage != Stage::queued) {
                    return;
                }
                stage = Stage::running;
                runner = std::this_thread::get_id();
                running = std::move(work);
                done = std::move(completion);
            }
            std::optional<Result> value;
            std::exception_ptr failure;
            try {
                value.emplace(running(cancellation.get_token()));
            } catch (...) {
                failure = std::current_exception();
            }
            running = nullptr;
            {
                std::lock_guard lock(mutex);
                result = std::move(value);
                error = failure;
            }
            changed.notify_all();
            if (done && !failure) {
                done(*result);
            }
            done = nullptr;
            {
                std::lock_guard lock(mutex);
                stage = Stage::ended;
            }
            changed.notify_all();
        }
    };

    BackgroundTask() = default;

    std::shared_ptr<Run> run_ = std::make_shared<Run>();
};

} // namespace tavren
