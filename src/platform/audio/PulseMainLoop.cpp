/*
 * Brings up a context on a threaded main loop, blocks until it is ready or has failed, and takes
 * both down again. Context state changes arrive on the loop's thread, where they run the
 * connection-lost handler and wake the waiters.
 */
#include "platform/audio/PulseMainLoop.h"

#include "platform/audio/AudioError.h"

namespace tavren {

PulseMainLoop::PulseMainLoop(const std::string& clientName)
{
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) {
        throw AudioError("Couldn't start the sound connection");
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), clientName.c_str());
    if (!context_) {
        // The destructor does not run when the constructor throws, so the loop is freed by hand.
        pa_threaded_mainloop_free(loop_);
        throw AudioError("Couldn't start the sound connection");
    }
    pa_threaded_mainloop_set_name(loop_, clientName.c_str());
    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { static_cast<PulseMainLoop*>(self)->contextStateChanged(); }, this);
    std::string failure;
    if (pa_threaded_mainloop_start(loop_) < 0) {
        failure = "Couldn't start the sound connection";
    } else {
        // This scope ends before close() is called below, because the loop's thread cannot be
        // stopped while the caller holds the lock.
        Locked locked(*this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            failure = "Couldn't reach the sound server: " + lastError();
        } else {
            while (true) {
                const pa_context_state_t state = pa_context_get_state(context_);
                if (state == PA_CONTEXT_READY) {
                    break;
                }
                if (!PA_CONTEXT_IS_GOOD(state)) {
                    failure = "Couldn't reach the sound server: " + lastError();
                    break;
                }
                wait();
            }
        }
    }
    if (!failure.empty()) {
        close();
        throw AudioError(failure);
    }
}

PulseMainLoop::~PulseMainLoop()
{
    close();
}

void PulseMainLoop::close()
{
    if (!loop_) {
        return;
    }
    // With the thread stopped first, nothing else touches the context, so the rest needs no lock.
    // Clearing the callback keeps the disconnect from running the connection-lost handler.
    pa_threaded_mainloop_stop(loop_);
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

void PulseMainLoop::contextStateChanged()
{
    // The handler is empty during construction, so a failed first connection only wakes the
    // constructor's wait.
    if (connectionLost_ && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
        connectionLost_();
    }
    signal();
}

std::string PulseMainLoop::lastError() const
{
    return pa_strerror(pa_context_errno(context_));
}

} // namespace tavren
