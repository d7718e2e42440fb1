#pragma once
// System audio: what the default output device plays, read from its PulseAudio monitor
// source with a threaded main loop. Each chunk is stamped on the host clock with the time
// its first sample was played; chunks follow each other without gaps on that axis unless
// the server dropped audio.

#include "platform/audio/PulseConnection.h"
#include "platform/screen/ScreenStream.h"

#include <exception>
#include <functional>
#include <memory>

namespace tavren {

class PulseMonitorCapture {
public:
    // Both run on the PulseAudio thread: hand the work on quickly.
    using ChunkHandler = std::function<void(AudioSample)>;
    using FailureHandler = std::function<void(std::exception_ptr)>;

    PulseMonitorCapture();
    ~PulseMonitorCapture();
    PulseMonitorCapture(const PulseMonitorCapture&) = delete;
    PulseMonitorCapture& operator=(const PulseMonitorCapture&) = delete;

    // Connects and starts recording. Throws AudioError when the server or the default
    // output cannot be reached.
    void start(int sampleRate, int channelCount, ChunkHandler onChunk, FailureHandler onFailure);
    // No handler runs after it returns.
    void stop();

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace tavren
