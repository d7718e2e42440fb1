/*
 * One thread takes tasks from the front of a deque that the mutex guards; posting and stopping
 * both wake it.
 */
#include "platform/SerialQueue.h"

#include <future>

#include <pthread.h>

namespace tavren {

SerialQueue::SerialQueue(std::string name)
    : name_(std::move(name))
{
    thread_ = std::thread([this] { run(); });
    // Linux allows 15 characters plus the terminating zero and rejects a longer name outright.
    pthread_setname_np(thread_.native_handle(), name_.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SerialQueue::post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialQueue::postAndWait(std::function<void()> task)
{
    std::promise<void> done;
    post([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void SerialQueue::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // An empty deque after the wait means stopping, so tasks still queued run first.
            if (tasks_.empty()) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // The lock is released by now, so a task may itself post.
        task();
    }
}

} // namespace tavren
