#pragma once
// A float record stream on one PulseAudio source. Each chunk is stamped on the host clock
// with the time its first sample was captured, from the server's timing reports; a stamp
// moves on by the length of the chunk before (give or take the slow pull toward the
// reports) unless the server dropped audio.

#include "platform/audio/PulseConnection.h"
#include "platform/screen/ScreenStream.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace tavren {

class PulseRecordStream {
public:
    // Both run on the connection's loop thread: hand the work on quickly.
    using ChunkHandler = std::function<void(AudioSample)>;
    using FailureHandler = std::function<void(std::exception_ptr)>;

    struct Options {
        std::string source;
        int sampleRate = 48000;
        int channelCount = 2;
        // Chunks of exactly this many frames; 0: whatever the server hands over (about 20 ms).
        int framesPerChunk = 0;
        // The stream ends (and fails) when its source goes away, instead of moving on to
        // another device.
        bool staysOnSource = false;
        std::string streamName = "Recording";
        // Starts the text of failures ("System audio stopped: ...").
        std::string failurePrefix = "Audio";
    };

    // Opens the stream; throws AudioError when it cannot. `connection` must outlive it.
    PulseRecordStream(PulseConnection& connection, Options options, ChunkHandler onChunk, FailureHandler onFailure);
    // No handler runs after it returns.
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    // False once the stream has failed (its source went away, the server broke off).
    bool isRunning() const;
    // Ends delivery (also called by the connection when the server goes away).
    void fail(const std::string& message);

    struct State;

private:
    PulseConnection& connection_;
    std::unique_ptr<State> state_;
};

} // namespace tavren
