#include "platform/audio/PulseRecordStream.h"

#include "platform/HostClock.h"

#include <pulse/pulseaudio.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace tavren {

namespace {

// Chunks of about 20 ms keep the stamps fine without waking the thread too often.
constexpr pa_usec_t chunkMicroseconds = 20'000;
// Beyond this the running sample count no longer matches the clock: audio was lost.
constexpr std::int64_t resyncThreshold = 40'000'000;
// How long the sample count takes to follow the server's latency readings.
constexpr double followSeconds = 1.0;

} // namespace

struct PulseRecordStream::State {
    PulseConnection* connection = nullptr;
    pa_stream* stream = nullptr;
    Options options;
    ChunkHandler onChunk;
    FailureHandler onFailure;
    bool running = false;
    HostTime anchor = 0;
    std::int64_t framesSinceAnchor = -1;
    AudioSample pending; // a chunk being filled up to framesPerChunk

    void fail(const std::string& message)
    {
        if (!running) {
            return;
        }
        running = false;
        if (onFailure) {
            onFailure(std::make_exception_ptr(AudioError(options.failurePrefix + " stopped: " + message)));
        }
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
            const HostTime expected = anchor + framesToHostTime(framesSinceAnchor);
            const auto drift = static_cast<std::int64_t>(measured - expected);
            if (std::llabs(drift) < resyncThreshold) {
                // Each reading is off by a few milliseconds, the first after a start by
                // tens, and a device's sample clock runs a little apart from ours: the
                // count follows the readings slowly, by at most a millisecond a read, so
                // the stamps stay smooth and end up where the readings are on average.
                const double weight = std::min(static_cast<double>(frames) / options.sampleRate / followSeconds,
                                               1e6 / resyncThreshold);
                anchor += static_cast<std::int64_t>(static_cast<double>(drift) * weight);
                result = anchor + framesToHostTime(framesSinceAnchor);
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

    HostTime framesToHostTime(std::int64_t frames) const
    {
        return static_cast<HostTime>(frames * 1'000'000'000 / options.sampleRate);
    }

    void deliver(const float* data, std::int64_t frames, HostTime time)
    {
        const int channels = options.channelCount;
        if (options.framesPerChunk <= 0) {
            AudioSample chunk{std::vector<float>(data, data + frames * channels), channels, options.sampleRate, time};
            onChunk(std::move(chunk));
            return;
        }
        while (frames > 0 && running) {
            if (pending.samples.empty()) {
                pending = AudioSample{{}, channels, options.sampleRate, time};
                pending.samples.reserve(static_cast<std::size_t>(options.framesPerChunk) * channels);
            }
            const std::int64_t room = options.framesPerChunk - pending.frameCount();
            const std::int64_t taken = std::min(room, frames);
            pending.samples.insert(pending.samples.end(), data, data + taken * channels);
            data += taken * channels;
            frames -= taken;
            time += framesToHostTime(taken);
            if (pending.frameCount() == options.framesPerChunk) {
                onChunk(std::move(pending));
                pending = AudioSample{};
            }
        }
    }

    void read()
    {
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (running && pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &bytes) < 0) {
                fail(pa_strerror(pa_context_errno(connection->context())));
                return;
            }
            if (bytes == 0) {
                return;
            }
            const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(options.channelCount);
            const auto frames = static_cast<std::int64_t>(bytes / frameBytes);
            if (data) {
                deliver(static_cast<const float*>(data), frames, stamp(frames));
            } else {
                // A hole in the server's buffer: the next chunk is stamped afresh and a
                // half-filled chunk is not joined across the hole.
                framesSinceAnchor = -1;
                pending = AudioSample{};
            }
            pa_stream_drop(stream);
        }
    }
};

PulseRecordStream::PulseRecordStream(PulseConnection& connection, Options options, ChunkHandler onChunk,
                                     FailureHandler onFailure)
    : connection_(connection), state_(std::make_unique<State>())
{
    State* s = state_.get();
    s->connection = &connection;
    s->options = std::move(options);
    s->onChunk = std::move(onChunk);
    s->onFailure = std::move(onFailure);
    if (s->options.sampleRate <= 0 || s->options.channelCount <= 0 || s->options.channelCount > static_cast<int>(PA_CHANNELS_MAX)) {
        throw AudioError(s->options.failurePrefix + " could not be opened: the format is not usable");
    }

    PulseConnection::Lock lock(connection);
    const auto failStart = [s, &connection]() {
        const std::string reason = connection.lastError();
        if (s->stream) {
            pa_stream_set_state_callback(s->stream, nullptr, nullptr);
            pa_stream_set_read_callback(s->stream, nullptr, nullptr);
            pa_stream_disconnect(s->stream);
            pa_stream_unref(s->stream);
            s->stream = nullptr;
        }
        throw AudioError(s->options.failurePrefix + " could not be opened: " + reason);
    };
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(s->options.sampleRate),
                              static_cast<uint8_t>(s->options.channelCount)};
    s->stream = pa_stream_new(connection.context(), s->options.streamName.c_str(), &spec, nullptr);
    if (!s->stream) {
        failStart();
    }
    pa_stream_set_state_callback(
        s->stream,
        [](pa_stream* stream, void* userdata) {
            auto* st = static_cast<State*>(userdata);
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
                st->fail(pa_strerror(pa_context_errno(st->connection->context())));
            }
            pa_threaded_mainloop_signal(st->connection->loop(), 0);
        },
        s);
    pa_stream_set_read_callback(
        s->stream, [](pa_stream*, std::size_t, void* userdata) { static_cast<State*>(userdata)->read(); }, s);
    pa_buffer_attr attributes;
    std::memset(&attributes, 0xff, sizeof attributes);
    attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(chunkMicroseconds, &spec));
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING
                                                | PA_STREAM_AUTO_TIMING_UPDATE);
    if (s->options.staysOnSource) {
        flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
    }
    if (pa_stream_connect_record(s->stream, s->options.source.c_str(), &attributes, flags) < 0) {
        failStart();
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(s->stream);
        if (state == PA_STREAM_READY) {
            break;
        }
        if (!PA_STREAM_IS_GOOD(state)) {
            failStart();
        }
        pa_threaded_mainloop_wait(connection.loop());
    }
    s->running = true;
}

PulseRecordStream::~PulseRecordStream()
{
    PulseConnection::Lock lock(connection_);
    State* s = state_.get();
    s->running = false;
    pa_stream_set_read_callback(s->stream, nullptr, nullptr);
    pa_stream_set_state_callback(s->stream, nullptr, nullptr);
    pa_stream_disconnect(s->stream);
    pa_stream_unref(s->stream);
}

bool PulseRecordStream::isRunning() const
{
    PulseConnection::Lock lock(connection_);
    return state_->running;
}

void PulseRecordStream::fail(const std::string& message)
{
    // Called on the loop thread (lock held) by the connection's handler.
    state_->fail(message);
}

} // namespace tavren
