#include "support/MonitorRecorder.h"

#include "platform/audio/PulseMainLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <cmath>

namespace tavren::test {

struct MonitorRecorder::State {
    PulseMainLoop loop{"Tavren test monitor"};
    pa_stream* stream = nullptr;
    mutable std::mutex mutex;
    // Chunks as they arrived: host time of their first sample and the samples.
    std::vector<std::pair<double, std::vector<float>>> chunks;

    void read()
    {
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
            pa_usec_t latency = 0;
            int negative = 0;
            const double now = hostTimeToSeconds(hostTimeNow());
            // The latency of a record stream reaches back to the oldest sample not yet
            // read, which is the first one peeked.
            const double first = pa_stream_get_latency(stream, &latency, &negative) == 0
                                     ? now - (negative ? -1.0 : 1.0) * static_cast<double>(latency) / 1e6
                                     : now;
            if (data) {
                const auto* samples = static_cast<const float*>(data);
                std::lock_guard lock(mutex);
                chunks.emplace_back(first, std::vector<float>(samples, samples + bytes / sizeof(float)));
            }
            pa_stream_drop(stream);
        }
    }
};

MonitorRecorder::MonitorRecorder() : state_(std::make_unique<State>())
{
    connect();
}

void MonitorRecorder::connect()
{
    PulseMainLoop::Locked locked(state_->loop);
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kSampleRate, 1};
    state_->stream = pa_stream_new(state_->loop.context(), "Monitor", &spec, nullptr);
    ASSERT_NE(state_->stream, nullptr);
    pa_stream_set_read_callback(
        state_->stream, [](pa_stream*, std::size_t, void* state) { static_cast<State*>(state)->read(); }, state_.get());
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = kSampleRate / 200 * sizeof(float); // 5 ms
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_ADJUST_LATENCY);
    ASSERT_EQ(pa_stream_connect_record(state_->stream, "@DEFAULT_MONITOR@", &attributes, flags), 0);
}

MonitorRecorder::~MonitorRecorder()
{
    PulseMainLoop::Locked locked(state_->loop);
    if (state_->stream) {
        pa_stream_set_read_callback(state_->stream, nullptr, nullptr);
        pa_stream_disconnect(state_->stream);
        pa_stream_unref(state_->stream);
    }
}

bool MonitorRecorder::waitForData(double timeoutSeconds)
{
    const double until = hostTimeToSeconds(hostTimeNow()) + timeoutSeconds;
    while (hostTimeToSeconds(hostTimeNow()) < until) {
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->chunks.empty()) {
                return true;
            }
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return false;
}

std::vector<MonitorRecorder::Onset> MonitorRecorder::onsets(float threshold, double quietSeconds) const
{
    std::vector<Onset> result;
    std::lock_guard lock(state_->mutex);
    double quietSince = -1;
    for (const auto& [first, samples] : state_->chunks) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double at = first + static_cast<double>(i) / kSampleRate;
            if (std::fabs(samples[i]) < threshold) {
                if (quietSince < 0) {
                    quietSince = at;
                }
                continue;
            }
            if (quietSince >= 0 && at - quietSince >= quietSeconds) {
                result.push_back({at});
            }
            quietSince = -1;
        }
    }
    return result;
}

} // namespace tavren::test
