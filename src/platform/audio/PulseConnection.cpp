/*
 * Runs a server context on its own threaded main loop and turns the library's asynchronous queries
 * into blocking calls. A query locks the loop, starts an operation whose callback fills a
 * Collected on the caller's stack, and sleeps in await(), which gives up the lock while it waits.
 * Changes of the context's state signal the same loop, so a broken connection also ends a wait.
 * Queries and Lock must not be used on the loop's own thread, which rules them out inside the
 * disconnect handler.
 */
#include "platform/audio/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <sys/time.h>

namespace tavren {

namespace {

void signalLoop(pa_threaded_mainloop* loop)
{
    pa_threaded_mainloop_signal(loop, 0);
}

// Null strings become empty ones. A real input has PA_INVALID_INDEX as its monitored sink, so
// index 0 already means a monitor, of the first sink.
PulseSourceInfo sourceInfo(const pa_source_info& info)
{
    return PulseSourceInfo{info.name ? info.name : "", info.description ? info.description : "",
                           static_cast<int>(info.sample_spec.rate), static_cast<int>(info.sample_spec.channels),
                           info.monitor_of_sink != PA_INVALID_INDEX};
}

// What a listing callback collects, and the loop it wakes.
template <typename T>
struct Collected {
    pa_threaded_mainloop* loop = nullptr;
    std::vector<T> items;
};

// Runs once per source with eol 0, then a last time without a source: eol is positive at the end
// of the list and negative on an error, such as an unknown name. Only that last call wakes the
// waiter.
void collectSource(pa_context*, const pa_source_info* info, int eol, void* userdata)
{
    auto* collected = static_cast<Collected<PulseSourceInfo>*>(userdata);
    if (info && eol == 0) {
        collected->items.push_back(sourceInfo(*info));
    }
    if (eol != 0) {
        signalLoop(collected->loop);
    }
}

} // namespace

// The microsecond difference may be negative and corrects the whole seconds: from 10 s 900000 us
// to 12 s 100000 us gives 2 - 0.8 = 1.2. Both times are wall-clock times, so setting the clock
// back can make the result negative.
double secondsSinceReport(const timeval& reportTime)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec - reportTime.tv_sec) +
           static_cast<double>(now.tv_usec - reportTime.tv_usec) / 1e6;
}

PulseConnection::Lock::Lock(const PulseConnection& connection) : loop_(connection.loop())
{
    pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Lock::~Lock()
{
    pa_threaded_mainloop_unlock(loop_);
}

PulseConnection::PulseConnection(const std::string& threadName)
{
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) {
        throw AudioError("The audio main loop could not be created");
    }
    pa_threaded_mainloop_set_name(loop_, threadName.c_str());
    pa_threaded_mainloop_start(loop_);
    pa_threaded_mainloop_lock(loop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Tavren");
    // Set before connecting, so that no state change goes by without a signal to the wait below.
    pa_context_set_state_callback(
        context_,
        [](pa_context* context, void* userdata) {
            auto* self = static_cast<PulseConnection*>(userdata);
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
                // Still empty while the constructor runs, so a failed first connection is reported
                // by the exception alone.
                if (self->onDisconnect_) {
                    self->onDisconnect_();
                }
            }
            signalLoop(self->loop_);
        },
        this);
    std::string failure;
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        failure = lastError();
    }
    while (failure.empty()) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) {
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(state)) {
            failure = lastError();
            break;
        }
        // Releases the lock while asleep so that the loop's thread can advance the connection; the
        // state is read again after each wake.
        pa_threaded_mainloop_wait(loop_);
    }
    // close() takes the lock itself and joins the loop's thread, so the lock is released first.
    // The destructor does not run when a constructor throws, hence the explicit close(). The error
    // text was copied earlier, while the context still existed.
    pa_threaded_mainloop_unlock(loop_);
    if (!failure.empty()) {
        close();
        throw AudioError("The sound server cannot be reached: " + failure);
    }
}

PulseConnection::~PulseConnection()
{
    close();
}

void PulseConnection::close()
{
    if (!loop_) {
        return;
    }
    pa_threaded_mainloop_lock(loop_);
    if (context_) {
        // Without this, the disconnect below would report TERMINATED to the callback and run
        // onDisconnect_ during an intended close.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    // Stopping waits for the loop's thread to finish, and that thread needs the lock to get there.
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

std::string PulseConnection::lastError() const
{
    return pa_strerror(pa_context_errno(context_));
}

// The loop's thread calls the handler with the lock held, so after this returns the previous
// handler has finished and will not be called again.
void PulseConnection::setOnDisconnect(std::function<void()> handler)
{
    Lock lock(*this);
    onDisconnect_ = std::move(handler);
}

void PulseConnection::await(pa_operation* operation)
{
    if (!operation) {
        return;
    }
    // A signal wakes every waiter on the loop, so waking alone does not prove this operation is
    // done. The context check ends the wait when the connection breaks; the caller then finds
    // whatever had been collected, perhaps nothing.
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING
           && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
        pa_threaded_mainloop_wait(loop_);
    }
    pa_operation_unref(operation);
}

std::vector<PulseSourceInfo> PulseConnection::sources()
{
    Lock lock(*this);
    Collected<PulseSourceInfo> collected{loop_, {}};
    await(pa_context_get_source_info_list(context_, collectSource, &collected));
    return collected.items;
}

std::optional<PulseSourceInfo> PulseConnection::source(const std::string& name)
{
    Lock lock(*this);
    Collected<PulseSourceInfo> collected{loop_, {}};
    await(pa_context_get_source_info_by_name(context_, name.c_str(), collectSource, &collected));
    if (collected.items.empty()) {
        return std::nullopt;
    }
    return collected.items.front();
}

std::optional<std::string> PulseConnection::defaultSourceName()
{
    Lock lock(*this);
    Collected<std::string> collected{loop_, {}};
    // Server information arrives in a single call without an end marker, so this callback signals
    // each time, even when there is no default source to store.
    await(pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* userdata) {
            auto* c = static_cast<Collected<std::string>*>(userdata);
            if (info && info->default_source_name) {
                c->items.emplace_back(info->default_source_name);
            }
            signalLoop(c->loop);
        },
        &collected));
    if (collected.items.empty()) {
        return std::nullopt;
    }
    return collected.items.front();
}

std::optional<std::string> PulseConnection::defaultSinkMonitorName()
{
    Lock lock(*this);
    Collected<std::string> collected{loop_, {}};
    // The server resolves this special name when asked, so the result is a snapshot that does not
    // follow a later change of the default output.
    await(pa_context_get_sink_info_by_name(
        context_, "@DEFAULT_SINK@",
        [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
            auto* c = static_cast<Collected<std::string>*>(userdata);
            if (info && eol == 0 && info->monitor_source_name) {
                c->items.emplace_back(info->monitor_source_name);
            }
            if (eol != 0) {
                signalLoop(c->loop);
            }
        },
        &collected));
    if (collected.items.empty()) {
        return std::nullopt;
    }
    return collected.items.front();
}

} // namespace tavren
