#pragma once
// One computation on a thread of its own, below the priority of the interface, whose
// result any number of callers can wait for. Cancelling only requests a stop through the
// token the computation is handed, which it checks where it can stop (and passes on to
// the steps it calls); the computation itself tears down what it built.
// The handle's owners share it: the last one to let go cancels the run and waits for the
// thread to end, so no thread outlives the state it works on.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

namespace tavren {

enum class TaskPriority {
    utility, // long work the user waits for without watching it: nice 10 on Linux
};

// Lowers the calling thread (and the threads it starts afterwards, which inherit it).
void setCurrentThreadPriority(TaskPriority priority);

template <typename Result>
class BackgroundTask {
public:
    using Work = std::function<Result(std::stop_token cancellation)>;
    // Runs on the task's thread right after the result is stored; hand the result on to
    // the main thread from there.
    using Completion = std::function<void(const Result&)>;

    static std::shared_ptr<BackgroundTask> start(TaskPriority priority, Work work, Completion completion = {})
    {
        std::shared_ptr<BackgroundTask> task(new BackgroundTask);
        task->thread_ = std::thread([state = task.get(), priority, work = std::move(work),
                                     completion = std::move(completion)] {
            setCurrentThreadPriority(priority);
            Result result = work(state->cancellation_.get_token());
            {
                std::lock_guard lock(state->mutex_);
                state->result_.emplace(std::move(result));
            }
            state->finished_.notify_all();
            if (completion) {
                completion(*state->result_);
            }
        });
        return task;
    }

    ~BackgroundTask()
    {
        cancel();
        if (thread_.get_id() == std::this_thread::get_id()) {
            // Let go of by its own completion: the thread touches no state after that.
            thread_.detach();
        } else {
            thread_.join();
        }
    }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    void cancel() { cancellation_.request_stop(); }
    bool isCancelled() const { return cancellation_.stop_requested(); }

    bool isFinished() const
    {
        std::lock_guard lock(mutex_);
        return result_.has_value();
    }

    // Blocks until the computation has returned. The result never changes afterwards.
    const Result& value() const
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return result_.has_value(); });
        return *result_;
    }

private:
    BackgroundTask() = default;

    std::stop_source cancellation_;
    mutable std::mutex mutex_;
    mutable std::condition_variable finished_;
    std::optional<Result> result_;
    std::thread thread_;
};

} // namespace tavren
