#include "platform/audio/PulseAudioOutput.h"

#include "platform/DebugLog.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace tavren {

namespace {
// Audio the server holds ahead of the speaker: long enough to ride out a busy machine
// (a tenth of a second underran under load), short enough that a change of volume is
// heard soon; pauses cork the stream and act at once.
constexpr double kBufferSeconds = 0.3;

void signalLoop(void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

// The server's timing reports say whether the stream is playing; a stale one read right
// after a start, an underrun or a cork would hold the clock still (or run it on) until the
// next automatic report, which can be more than a second away.
void refreshTiming(pa_stream* stream)
{
    if (pa_operation* operation = pa_stream_update_timing_info(stream, nullptr, nullptr)) {
        pa_operation_unref(operation);
    }
}
} // namespace

PulseAudioOutput::PulseAudioOutput(int sampleRate, int channels)
    : connection_("Tavren playback"), sampleRate_(sampleRate), channels_(channels)
{
}

PulseAudioOutput::~PulseAudioOutput()
{
    PulseConnection::Lock lock(connection_);
    closeStream();
}

bool PulseAudioOutput::usable(std::uint64_t generation) const
{
    return generation == generation_ && !interrupted_ && failure_.empty();
}

bool PulseAudioOutput::openStream()
{
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(sampleRate_),
                              static_cast<std::uint8_t>(channels_)};
    stream_ = pa_stream_new(connection_.context(), "Playback", &spec, nullptr);
    if (!stream_) {
        failure_ = "Couldn't open a sound stream: " + connection_.lastError();
        return false;
    }
    pa_stream_set_state_callback(stream_, [](pa_stream*, void* loop) { signalLoop(loop); }, connection_.loop());
    pa_stream_set_write_callback(stream_, [](pa_stream*, std::size_t, void* loop) { signalLoop(loop); }, connection_.loop());
    pa_stream_set_started_callback(stream_, [](pa_stream* stream, void*) { refreshTiming(stream); }, nullptr);
    pa_stream_set_underflow_callback(stream_, [](pa_stream* stream, void*) { refreshTiming(stream); }, nullptr);
    written_ = 0;
    const std::uint32_t bytes = static_cast<std::uint32_t>(kBufferSeconds * sampleRate_) * channels_ * sizeof(float);
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = bytes;
    attributes.prebuf = bytes; // start only with the whole buffer filled: a slow first decode must not underrun
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    // No interpolation by the library: its smoothing overshoots when a stream starts or is
    // uncorked, which showed as the clock leaping ahead. playedSeconds() extrapolates the
    // raw reports itself.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY |
                                                      (corked_ ? PA_STREAM_START_CORKED : 0));
    if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        failure_ = "Couldn't open a sound stream: " + connection_.lastError();
        closeStream();
        return false;
    }
    const std::uint64_t generation = generation_;
    while (true) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) {
            return true;
        }
        if (!PA_STREAM_IS_GOOD(state)) {
            failure_ = "Couldn't open a sound stream: " + connection_.lastError();
            closeStream();
            return false;
        }
        pa_threaded_mainloop_wait(connection_.loop());
        if (generation != generation_ || interrupted_) {
            return false;
        }
    }
}

void PulseAudioOutput::closeStream()
{
    if (!stream_) {
        return;
    }
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_started_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

std::uint64_t PulseAudioOutput::reset()
{
    PulseConnection::Lock lock(connection_);
    closeStream();
    ++generation_;
    lastPlayed_ = 0;
    signalLoop(connection_.loop());
    return generation_;
}

bool PulseAudioOutput::write(std::uint64_t generation, std::span<const float> samples)
{
    PulseConnection::Lock lock(connection_);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
    std::size_t remaining = samples.size_bytes();
    while (remaining > 0) {
        if (!usable(generation)) {
            return false;
        }
        if (!stream_ && !openStream()) {
            return false;
        }
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) {
            failure_ = "The sound stream failed: " + connection_.lastError();
            return false;
        }
        const std::size_t writable = pa_stream_writable_size(stream_);
        if (writable == static_cast<std::size_t>(-1)) {
            failure_ = "The sound stream failed: " + connection_.lastError();
            return false;
        }
        const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(channels_);
        const std::size_t chunk = std::min(remaining, writable / frameBytes * frameBytes);
        if (chunk == 0) {
            pa_threaded_mainloop_wait(connection_.loop());
            continue;
        }
        if (pa_stream_write(stream_, bytes, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            failure_ = "Couldn't play sound: " + connection_.lastError();
            return false;
        }
        bytes += chunk;
        remaining -= chunk;
        written_ += chunk;
    }
    return usable(generation);
}

bool PulseAudioOutput::drain(std::uint64_t generation)
{
    PulseConnection::Lock lock(connection_);
    if (!usable(generation) || !stream_) {
        return usable(generation);
    }
    bool done = false;
    struct Waiter {
        pa_threaded_mainloop* loop;
        bool* done;
    } waiter{connection_.loop(), &done};
    pa_operation* operation = pa_stream_drain(
        stream_,
        [](pa_stream*, int, void* data) {
            auto* w = static_cast<Waiter*>(data);
            *w->done = true;
            signalLoop(w->loop);
        },
        &waiter);
    if (!operation) {
        return false;
    }
    while (!done && usable(generation) && pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
        pa_threaded_mainloop_wait(connection_.loop());
    }
    // A drain left running when its stream goes away is cancelled with it; its callback
    // must not reach the waiter on this stack afterwards.
    pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done && usable(generation);
}

void PulseAudioOutput::setCorked(bool corked)
{
    PulseConnection::Lock lock(connection_);
    corked_ = corked;
    if (stream_) {
        pa_operation* operation = pa_stream_cork(
            stream_, corked ? 1 : 0, [](pa_stream* stream, int, void*) { refreshTiming(stream); }, nullptr);
        if (operation) {
            pa_operation_unref(operation);
        }
    }
}

double PulseAudioOutput::playedSeconds(std::uint64_t generation)
{
    PulseConnection::Lock lock(connection_);
    if (generation != generation_ || !stream_) {
        return 0;
    }
    const pa_timing_info* info = pa_stream_get_timing_info(stream_);
    if (!info || info->read_index_corrupt) {
        return lastPlayed_;
    }
    // What had reached the speaker when the report was made: what the server had taken
    // from the stream less what still waited in the device. Negative while the first
    // samples are on their way.
    const pa_sample_spec* spec = pa_stream_get_sample_spec(stream_);
    const auto seconds = [spec](std::uint64_t bytes) { return static_cast<double>(pa_bytes_to_usec(bytes, spec)) / 1e6; };
    const double handedOver = seconds(static_cast<std::uint64_t>(std::max<std::int64_t>(info->read_index, 0)));
    double played = handedOver - static_cast<double>(info->sink_usec) / 1e6;
    if (!corked_) {
        played += secondsSinceReport(info->timestamp);
        if (!info->playing) {
            // Run dry (at the end, or starved): what the device holds still plays out.
            played = std::min(played, handedOver);
        }
    }
    lastPlayed_ = std::clamp(played, 0.0, seconds(written_));
    return lastPlayed_;
}

void PulseAudioOutput::interrupt()
{
    PulseConnection::Lock lock(connection_);
    interrupted_ = true;
    signalLoop(connection_.loop());
}

std::string PulseAudioOutput::failure()
{
    PulseConnection::Lock lock(connection_);
    return failure_;
}

} // namespace tavren
