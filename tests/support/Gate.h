#pragma once
// Holds the threads that wait on it until it is opened, for tests that keep a worker busy
// on purpose. Opening twice is harmless.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tavren::test {

class Gate {
public:
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Whether it opened within a generous limit: a hung worker fails the test, not the run.
    bool wait()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

} // namespace tavren::test
