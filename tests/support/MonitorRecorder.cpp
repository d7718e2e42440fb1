/*
 * Records the default output's monitor and finds where sound starts in it. The stream's handler,
 * set up in connect, appends each chunk with its start time in seconds to the shared state, and
 * waitForData and onsets read that list under the same mutex. Nothing is ever dropped from the
 * list, so onsets covers the whole recording at each call.
 */
#include "support/MonitorRecorder.h"

#include "platform/audio/PulseConnection.h"
#include "platform/audio/PulseRecordStream.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <cmath>

namespace tavren::test {

struct MonitorRecorder::State {
    PulseConnection connection{"Tavren test monitor"};
    std::unique_ptr<PulseRecordStream> stream;
    mutable std::mutex mutex;
    // Chunks as they arrived: host time of their first sample and the samples.
    std::vector<std::pair<double, std::vector<float>>> chunks;
};

MonitorRecorder::MonitorRecorder() : state_(std::make_unique<State>())
{
    connect();
}

void MonitorRecorder::connect()
{
    PulseRecordStream::Options options;
    options.source = "@DEFAULT_MONITOR@";
    options.sampleRate = kSampleRate;
    options.channelCount = 1;
    options.streamName = "Monitor";
    // The handler holds the heap-allocated state rather than the recorder, so the state must
    // outlive the stream.
    State* state = state_.get();
    state->stream = std::make_unique<PulseRecordStream>(
        state->connection, options,
        [state](AudioSample chunk) {
            std::lock_guard lock(state->mutex);
            state->chunks.emplace_back(hostTimeToSeconds(chunk.presentationTime), std::move(chunk.samples));
        },
        [](std::exception_ptr) {});
}

MonitorRecorder::~MonitorRecorder()
{
    // The stream's handlers reach into the state: it goes first.
    state_->stream.reset();
}

bool MonitorRecorder::waitForData(double timeoutSeconds)
{
    const double until = hostTimeToSeconds(hostTimeNow()) + timeoutSeconds;
    while (hostTimeToSeconds(hostTimeNow()) < until) {
        {
            // Released before events run: a handler called from the event loop would need the same
            // mutex.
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
    // Negative while no quiet stretch is open. It carries over from chunk to chunk, and a
    // recording that begins loud yields no onset for that sound.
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
            // With 0.1 s asked for, the short dips of a wave around zero don't count as silence.
            if (quietSince >= 0 && at - quietSince >= quietSeconds) {
                result.push_back({at});
            }
            quietSince = -1;
        }
    }
    return result;
}

} // namespace tavren::test
