#pragma once
// Asynchronous work of the main thread written as straight-line code: a function that
// returns MainTask<T> is a coroutine that starts at once on the main thread, runs until
// it awaits something, and is resumed on the main thread's event loop when that is done.
// Blocking calls go to the worker pool with runOffMain; waits use sleepOnMain. A
// failure inside travels as an exception to whoever awaits the task.
//
//   MainTask<int> count() { auto list = co_await runOffMain([] { return slowListing(); }); co_return list.size(); }
//
// Other main-thread work runs between the steps, as it would between callbacks. Results,
// resumptions and completion callbacks always hop through the event loop, so a finished
// task never resumes its awaiting coroutine from inside its own frame.

#include "platform/MainThread.h"
#include "platform/WorkerPool.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavren {

namespace detail {

template <typename T>
using TaskResult = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <typename T>
struct TaskState {
    std::optional<TaskResult<T>> value;
    std::exception_ptr error;
    bool done = false;
    std::coroutine_handle<> continuation;
    std::function<void()> onDone;

    void finish()
    {
        done = true;
        if (continuation) {
            postToMain([handle = continuation] { handle.resume(); });
        }
        if (onDone) {
            postToMain(std::move(onDone));
        }
    }

    TaskResult<T> take()
    {
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*value);
    }
};

template <typename Task, typename T>
struct PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

    Task get_return_object() { return Task(state); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept
    {
        state->finish();
        return {};
    }
    void unhandled_exception() { state->error = std::current_exception(); }
};

template <typename Task, typename T>
struct Promise : PromiseBase<Task, T> {
    template <typename U>
    void return_value(U&& value)
    {
        this->state->value.emplace(std::forward<U>(value));
    }
};

template <typename Task>
struct Promise<Task, void> : PromiseBase<Task, void> {
    void return_void() { this->state->value.emplace(); }
};

} // namespace detail

template <typename T = void>
class [[nodiscard]] MainTask {
public:
    using promise_type = detail::Promise<MainTask, T>;

    bool isDone() const { return state_->done; }
    // The value, or the failure rethrown. Only once the task is done.
    T result() const
    {
        if (state_->error) {
            std::rethrow_exception(state_->error);
        }
        if constexpr (!std::is_void_v<T>) {
            return *state_->value;
        }
    }
    // Runs `done` on the main thread once the task has finished (posted at once when it
    // already has). One callback per task.
    void onDone(std::function<void()> done)
    {
        if (state_->done) {
            postToMain(std::move(done));
        } else {
            state_->onDone = std::move(done);
        }
    }

    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<> awaiting) { state_->continuation = awaiting; }
    T await_resume()
    {
        if constexpr (std::is_void_v<T>) {
            state_->take();
        } else {
            return state_->take();
        }
    }

private:
    friend detail::PromiseBase<MainTask, T>;
    explicit MainTask(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

    std::shared_ptr<detail::TaskState<T>> state_;
};

// Awaits `work()` run as a job of the shared userInitiated pool (the steps of a recording
// start threads that must keep their priority); the awaiting coroutine resumes on the main
// thread with its value, or with its exception thrown. `work` must not touch main-thread
// state, nor wait for a job of the pool; whatever it references must outlive it.
template <typename Work>
auto runOffMain(Work work)
{
    using R = std::invoke_result_t<Work>;
    struct Awaiter {
        Work work;
        std::shared_ptr<detail::TaskState<R>> state = std::make_shared<detail::TaskState<R>>();

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> awaiting)
        {
            state->continuation = awaiting;
            WorkerPool::shared(TaskPriority::userInitiated).post([work = std::move(work), state = state]() mutable {
                try {
                    if constexpr (std::is_void_v<R>) {
                        work();
                        state->value.emplace();
                    } else {
                        state->value.emplace(work());
                    }
                } catch (...) {
                    state->error = std::current_exception();
                }
                // The awaiting coroutine reads the state on the main thread, after this post.
                postToMain([state] { state->finish(); });
            });
        }
        R await_resume()
        {
            if constexpr (std::is_void_v<R>) {
                state->take();
            } else {
                return state->take();
            }
        }
    };
    return Awaiter{std::move(work)};
}

// Resumes the awaiting coroutine on the main thread after `delay`.
inline auto sleepOnMain(std::chrono::milliseconds delay)
{
    struct Awaiter {
        std::chrono::milliseconds delay;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> awaiting)
        {
            QTimer::singleShot(delay, QCoreApplication::instance(), [awaiting] { awaiting.resume(); });
        }
        void await_resume() const noexcept {}
    };
    return Awaiter{delay};
}

// Resumes the awaiting coroutine in a later turn of the main thread's event loop, after
// the work already queued there.
inline auto nextMainTurn()
{
    struct Awaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> awaiting) { postToMain([awaiting] { awaiting.resume(); }); }
        void await_resume() const noexcept {}
    };
    return Awaiter{};
}

} // namespace tavren
