#include "platform/audio/PulseMonitorCapture.h"

#include "platform/DebugLog.h"
#include "platform/HostClock.h"

#include <pulse/pulseaudio.h>

#include <cmath>
#include <cstring>
#include <string>

namespace tavren {

namespace {

// Chunks of about 20 ms keep the stamps fine without waking the thread too often.
constexpr pa_usec_t chunkMicroseconds = 20'000;
// Beyond this the running sample count no longer matches the clock: audio was lost.
constexpr std::int64_t resyncThreshold = 40'000'000;

} // namespace

struct PulseMonitorCapture::State {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    ChunkHandler onChunk;
    FailureHandler onFailure;
    int sampleRate = 48000;
    int channelCount = 2;
    std::string monitorSource;
    bool lookupDone = false;
    bool running = false;
    bool failureReported = false;
    HostTime anchor = 0;
    std::int64_t framesSinceAnchor = -1;

    std::string contextError() const { return pa_strerror(pa_context_errno(context)); }

    void fail(const std::string& message)
    {
        if (!running || failureReported || !onFailure) {
            return;
        }
        failureReported = true;
        onFailure(std::make_exception_ptr(AudioError(message)));
    }

    HostTime stamp(std::int64_t frames)
    {
        HostTime measured = hostTimeNow();
        pa_usec_t latency = 0;
        int negative = 0;
        if (pa_stream_get_latency(stream, &latency, &negative) == 0) {
            measured = negative ? measured + latency * 1000 : measured - latency * 1000;
        }
        HostTime result = measured;
        if (framesSinceAnchor >= 0) {
            const HostTime expected = anchor + static_cast<HostTime>(framesSinceAnchor * 1'000'000'000 / sampleRate);
            const auto drift = static_cast<std::int64_t>(measured - expected);
            if (std::llabs(drift) < resyncThreshold) {
                result = expected;
            } else {
                framesSinceAnchor = -1;
            }
        }
        if (framesSinceAnchor < 0) {
            anchor = measured;
            framesSinceAnchor = 0;
        }
        framesSinceAnchor += frames;
        return result;
    }

    void read()
    {
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0) {
                fail("System audio could not be read: " + contextError());
                return;
            }
            if (bytes == 0) {
                return;
            }
            const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(channelCount);
            const auto frames = static_cast<std::int64_t>(bytes / frameBytes);
            if (data) {
                AudioSample chunk;
                chunk.channelCount = channelCount;
                chunk.sampleRate = sampleRate;
                chunk.samples.resize(static_cast<std::size_t>(frames) * channelCount);
                std::memcpy(chunk.samples.data(), data, chunk.samples.size() * sizeof(float));
                chunk.presentationTime = stamp(frames);
                if (running && onChunk) {
                    onChunk(std::move(chunk));
                }
            } else {
                // A hole in the server's buffer: the next chunk is stamped afresh.
                framesSinceAnchor = -1;
            }
            pa_stream_drop(stream);
        }
    }
};

namespace {

void signalLoop(pa_threaded_mainloop* loop)
{
    pa_threaded_mainloop_signal(loop, 0);
}

} // namespace

PulseMonitorCapture::PulseMonitorCapture() = default;

PulseMonitorCapture::~PulseMonitorCapture()
{
    stop();
}

void PulseMonitorCapture::start(int sampleRate, int channelCount, ChunkHandler onChunk, FailureHandler onFailure)
{
    stop();
    auto state = std::make_unique<State>();
    State* s = state.get();
    s->sampleRate = sampleRate;
    s->channelCount = channelCount;
    s->onChunk = std::move(onChunk);
    s->onFailure = std::move(onFailure);
    s->loop = pa_threaded_mainloop_new();
    if (!s->loop) {
        throw AudioError("The audio main loop could not be created");
    }
    state_ = std::move(state);
    pa_threaded_mainloop_set_name(s->loop, "Tavren.SystemAudio");
    pa_threaded_mainloop_start(s->loop);
    pa_threaded_mainloop_lock(s->loop);

    const auto failStart = [this, s](const std::string& message) {
        pa_threaded_mainloop_unlock(s->loop);
        stop();
        throw AudioError(message);
    };

    s->context = pa_context_new(pa_threaded_mainloop_get_api(s->loop), "Tavren");
    pa_context_set_state_callback(
        s->context, [](pa_context*, void* loop) { signalLoop(static_cast<pa_threaded_mainloop*>(loop)); }, s->loop);
    if (pa_context_connect(s->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        failStart("The sound server cannot be reached: " + s->contextError());
    }
    for (;;) {
        const pa_context_state_t contextState = pa_context_get_state(s->context);
        if (contextState == PA_CONTEXT_READY) {
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(contextState)) {
            failStart("The sound server cannot be reached: " + s->contextError());
        }
        pa_threaded_mainloop_wait(s->loop);
    }

    // The monitor of whatever output is the default one now.
    pa_operation* lookup = pa_context_get_sink_info_by_name(
        s->context, "@DEFAULT_SINK@",
        [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
            auto* st = static_cast<State*>(userdata);
            if (info && eol == 0 && info->monitor_source_name) {
                st->monitorSource = info->monitor_source_name;
            }
            if (eol != 0) {
                st->lookupDone = true;
                signalLoop(st->loop);
            }
        },
        s);
    while (lookup && !s->lookupDone && pa_operation_get_state(lookup) == PA_OPERATION_RUNNING) {
        pa_threaded_mainloop_wait(s->loop);
    }
    if (lookup) {
        pa_operation_unref(lookup);
    }
    if (s->monitorSource.empty()) {
        failStart("The sound server has no output device to record");
    }

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(sampleRate),
                              static_cast<uint8_t>(channelCount)};
    s->stream = pa_stream_new(s->context, "System audio", &spec, nullptr);
    if (!s->stream) {
        failStart("System audio could not be opened: " + s->contextError());
    }
    pa_stream_set_state_callback(
        s->stream,
        [](pa_stream* stream, void* userdata) {
            auto* st = static_cast<State*>(userdata);
            if (pa_stream_get_state(stream) == PA_STREAM_FAILED) {
                st->fail("System audio stopped: " + st->contextError());
            }
            signalLoop(st->loop);
        },
        s);
    pa_stream_set_read_callback(
        s->stream, [](pa_stream*, std::size_t, void* userdata) { static_cast<State*>(userdata)->read(); }, s);
    pa_buffer_attr attributes;
    std::memset(&attributes, 0xff, sizeof attributes);
    attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(chunkMicroseconds, &spec));
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING
                                                      | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_record(s->stream, s->monitorSource.c_str(), &attributes, flags) < 0) {
        failStart("System audio could not be opened: " + s->contextError());
    }
    for (;;) {
        const pa_stream_state_t streamState = pa_stream_get_state(s->stream);
        if (streamState == PA_STREAM_READY) {
            break;
        }
        if (!PA_STREAM_IS_GOOD(streamState)) {
            failStart("System audio could not be opened: " + s->contextError());
        }
        pa_threaded_mainloop_wait(s->loop);
    }
    pa_context_set_state_callback(
        s->context,
        [](pa_context* context, void* userdata) {
            auto* st = static_cast<State*>(userdata);
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
                st->fail("The sound server went away");
            }
            signalLoop(st->loop);
        },
        s);
    s->running = true;
    pa_threaded_mainloop_unlock(s->loop);
    debugLog("[SystemAudio] Recording from " + s->monitorSource);
}

void PulseMonitorCapture::stop()
{
    if (!state_) {
        return;
    }
    State* s = state_.get();
    pa_threaded_mainloop_lock(s->loop);
    s->running = false;
    if (s->stream) {
        pa_stream_set_read_callback(s->stream, nullptr, nullptr);
        pa_stream_set_state_callback(s->stream, nullptr, nullptr);
        pa_stream_disconnect(s->stream);
        pa_stream_unref(s->stream);
    }
    if (s->context) {
        pa_context_set_state_callback(s->context, nullptr, nullptr);
        pa_context_disconnect(s->context);
        pa_context_unref(s->context);
    }
    pa_threaded_mainloop_unlock(s->loop);
    pa_threaded_mainloop_stop(s->loop);
    pa_threaded_mainloop_free(s->loop);
    state_.reset();
}

} // namespace tavren
