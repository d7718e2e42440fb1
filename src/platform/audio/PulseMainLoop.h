#pragma once
// A PulseAudio connection served by the library's own thread (threaded main loop). Every
// call on the context or its streams happens with the loop locked; callbacks run on the
// loop's thread with the lock held and wake waiters through signal().

#include <pulse/pulseaudio.h>

#include <functional>
#include <string>

namespace tavren {

class PulseMainLoop {
public:
    // Connects to the running server; starts none. Throws AudioError when it cannot be reached.
    explicit PulseMainLoop(const std::string& clientName);
    ~PulseMainLoop();
    PulseMainLoop(const PulseMainLoop&) = delete;
    PulseMainLoop& operator=(const PulseMainLoop&) = delete;

    pa_context* context() const { return context_; }

    void lock() { pa_threaded_mainloop_lock(loop_); }
    void unlock() { pa_threaded_mainloop_unlock(loop_); }
    // With the lock held: sleeps until some callback signals.
    void wait() { pa_threaded_mainloop_wait(loop_); }
    // From a callback, or with the lock held: wakes every waiter.
    void signal() { pa_threaded_mainloop_signal(loop_, 0); }
    // The server's description of the context's last error.
    std::string lastError() const;
    // With the lock held: runs on the loop's thread, lock held, when the server goes away.
    void setConnectionLostHandler(std::function<void()> handler) { connectionLost_ = std::move(handler); }

    class Locked {
    public:
        explicit Locked(PulseMainLoop& loop) : loop_(loop) { loop_.lock(); }
        ~Locked() { loop_.unlock(); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

    private:
        PulseMainLoop& loop_;
    };

private:
    void close();
    void contextStateChanged();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::function<void()> connectionLost_;
};

} // namespace tavren
