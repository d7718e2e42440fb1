#pragma once
// A serial queue: one named thread that runs posted tasks one after another, in the order
// they were posted. The thread that owns a writer or decoder state runs all its changes
// through one of these, so that state needs no lock.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tavren {

class SerialQueue {
public:
    // `name` is shown by debuggers and `top` (at most 15 characters are kept).
    explicit SerialQueue(std::string name);
    // Runs every task already posted, then ends the thread.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void post(std::function<void()> task);
    // Posts `task` and waits until it has run. Never call it from the queue itself.
    void postAndWait(std::function<void()> task);

    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
    const std::string& name() const { return name_; }

private:
    void run();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tavren
