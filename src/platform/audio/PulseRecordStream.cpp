#include "platform/audio/PulseRecordStream.h"

#include "platform/HostClock.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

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
    bool askedForReport = false;
    bool placedByReport = false; // the anchor comes from a server report, not an arrival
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

    // When the first sample of the data being read was recorded. The server's newest
    // timing report places it exactly: the report's write position was recorded at the
    // report's moment less the source's latency (plus, on a monitor, the output's, since
    // a monitor hears sound before it is played), and the sample clock runs on from
    // there. A report made before any sound reached the stream places nothing; until one
    // comes, the newest sample waiting is taken as recorded just now. The library's own
    // latency estimate is not used: right after a start it was off by up to 0.6 s.
    std::optional<HostTime> reportedTime() const
    {
        const pa_timing_info* info = pa_stream_get_timing_info(stream);
        if (!info || info->write_index_corrupt || info->read_index_corrupt || info->write_index <= 0) {
            return std::nullopt;
        }
        const double latency = (static_cast<double>(info->source_usec) + static_cast<double>(info->transport_usec) -
                                static_cast<double>(info->sink_usec)) / 1e6;
        const double waiting = bytesToSeconds(info->write_index - info->read_index);
        // Negative when the data being read came in after the report was made.
        const double before = latency + waiting + secondsSinceReport(info->timestamp);
        return static_cast<HostTime>(static_cast<std::int64_t>(hostTimeNow()) - static_cast<std::int64_t>(before * 1e9));
    }

    HostTime arrivalTime() const
    {
        const std::size_t readable = pa_stream_readable_size(stream);
        const double waiting = readable == static_cast<std::size_t>(-1) ? 0 : bytesToSeconds(static_cast<std::int64_t>(readable));
        return hostTimeNow() - static_cast<HostTime>(waiting * 1e9);
    }

    double bytesToSeconds(std::int64_t bytes) const
    {
        const double frameBytes = sizeof(float) * static_cast<double>(options.channelCount);
        return static_cast<double>(bytes) / frameBytes / options.sampleRate;
    }

    HostTime stamp(std::int64_t frames)
    {
        const std::optional<HostTime> reported = reportedTime();
        if (!reported && !askedForReport) {
            // The automatic reports can be a second apart: ask for one now that sound flows.
            askedForReport = true;
            if (pa_operation* operation = pa_stream_update_timing_info(stream, nullptr, nullptr)) {
                pa_operation_unref(operation);
            }
        }
        if (reported && !placedByReport) {
            placedByReport = true;
            framesSinceAnchor = -1;
        }
        const HostTime measured = reported.value_or(arrivalTime());
        HostTime result = measured;
        if (framesSinceAnchor >= 0) {
            const HostTime expected = anchor + framesToHostTime(framesSinceAnchor);
            const auto drift = static_cast<std::int64_t>(measured - expected);
            if (std::llabs(drift) < resyncThreshold) {
                // Readings wander by a millisecond or two, and a device's sample clock
                // runs a little apart from ours: the count follows the readings slowly,
                // by at most a millisecond a read, so the stamps stay smooth and end up
                // where the readings are on average.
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
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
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
