/*
 * Records what the default output plays by opening a stream on that output's monitor source. Each
 * start() builds a new connection and stream, held together in a State until stop() or the next
 * start().
 */
#include "platform/audio/PulseMonitorCapture.h"

#include "platform/Logger.h"
#include "platform/audio/PulseRecordStream.h"

namespace tavren {

namespace {
constexpr Logger logger("SystemAudio");
} // namespace

struct PulseMonitorCapture::State {
    PulseConnection connection{"Tavren.SystemAudio"};
    // Declared after the connection so that it is destroyed first, also when start() throws
    // halfway.
    std::unique_ptr<PulseRecordStream> stream;
};

PulseMonitorCapture::PulseMonitorCapture() = default;

PulseMonitorCapture::~PulseMonitorCapture()
{
    stop();
}

void PulseMonitorCapture::start(int sampleRate, int channelCount, ChunkHandler onChunk, FailureHandler onFailure)
{
    // An earlier recording ends even if this start then fails; state_ is set only once everything
    // has succeeded.
    stop();
    auto state = std::make_unique<State>();
    // The monitor of whatever output is the default one now.
    const std::optional<std::string> monitor = state->connection.defaultSinkMonitorName();
    if (!monitor) {
        throw AudioError("The sound server has no output device to record");
    }
    PulseRecordStream::Options options;
    options.source = *monitor;
    options.sampleRate = sampleRate;
    options.channelCount = channelCount;
    options.streamName = "System audio";
    options.failurePrefix = "System audio";
    state->stream = std::make_unique<PulseRecordStream>(state->connection, options, std::move(onChunk),
                                                        std::move(onFailure));
    PulseRecordStream* stream = state->stream.get();
    state->connection.setOnDisconnect([stream] { stream->fail("the sound server went away"); });
    state_ = std::move(state);
    logger.info("Recording from " + *monitor);
}

void PulseMonitorCapture::stop()
{
    if (!state_) {
        return;
    }
    // The handler points at the stream, so it is removed first; the connection goes last because
    // the stream runs on its loop.
    state_->connection.setOnDisconnect({});
    state_->stream.reset();
    state_.reset();
}

} // namespace tavren
