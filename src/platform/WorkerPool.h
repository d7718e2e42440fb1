#pragma once
// A fixed set of threads that run background jobs one after another, in no promised order:
// reading files, probing and decoding for the editor, joining the threads of finished
// players. No job makes a thread of its own.
//
// Lifetime: a job owns what it uses or holds it weakly (a QPointer it posts through, a stop
// token its owner cancels), since it may run after the object that posted it is gone. A job
// never waits for another job of the pool: with a few threads, jobs waiting on jobs still
// queued behind them would stop the pool. Shutting down runs every job already queued,
// then joins the threads; the shared pool shuts down when the application object is
// destroyed, so no job runs into the destruction of statics. A job that throws is logged
// and the thread goes on with the next one.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavren {

enum class TaskPriority {
    utility,       // long work the user waits for without watching it: nice 10 on Linux
    userInitiated, // a step the user's action waits on: the process's own priority
};

// Lowers the calling thread (and the threads it starts afterwards, which inherit it). An
// unprivileged thread cannot raise its priority again: a job that starts threads meant to
// keep up with the screen or the sound card (a recording, a player's sound output) runs at
// userInitiated priority.
void setCurrentThreadPriority(TaskPriority priority);

class WorkerPool {
public:
    using Job = std::function<void()>;

    WorkerPool(int threads, TaskPriority priority);
    ~WorkerPool() { shutdown(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The process's pool of each priority, made on first use and shut down with the
    // application object (or at exit without one): min(4, hardware threads) threads at
    // utility priority, min(2, hardware threads) at userInitiated priority.
    static WorkerPool& shared(TaskPriority priority = TaskPriority::utility);

    int size() const { return size_; }

    // Queues `job`. Once the pool has shut down there is no thread left to run it, and it
    // runs on the caller's thread before post returns.
    void post(Job job);

    // Runs the jobs already queued, and those they post meanwhile, then joins the threads.
    // Returns at once when already done; never called from one of the pool's jobs.
    void shutdown();

private:
    void run();

    const int size_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_; // guarded by mutex_
    bool stopping_ = false; // guarded by mutex_
    int running_ = 0;       // threads not yet ended; guarded by mutex_
    std::vector<std::thread> threads_;
};

// Runs `work` on the shared utility pool (the default place of the editor's background reads).
void runInBackground(std::function<void()> work);

} // namespace tavren
