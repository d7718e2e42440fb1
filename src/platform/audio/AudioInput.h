#pragma once
// Microphones as the microphone recorder sees them: the inputs that can be chosen, and an
// engine that records one of them in fixed-size blocks of float samples at the input's
// own rate and channel count, each block stamped on the host clock. The PulseAudio
// implementation is PulseAudioInput; tests may use a fake.

#include "platform/screen/ScreenStream.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavren {

struct AudioInputDevice {
    std::string uniqueID;      // stable while the device is present
    std::string localizedName;

    bool operator==(const AudioInputDevice&) const = default;
};

struct AudioInputFormat {
    int sampleRate = 0;
    int channelCount = 0;

    bool operator==(const AudioInputFormat&) const = default;
};

class AudioInputEngine {
public:
    // Blocks: interleaved floats in the input format, stamped with the host time of their
    // first frame. Runs on the engine's own thread.
    using Tap = std::function<void(const AudioSample&)>;

    virtual ~AudioInputEngine() = default;

    virtual AudioInputFormat inputFormat() const = 0;
    // "Name (unique id)" for log lines.
    virtual std::string deviceDescription() const = 0;
    // Before start: blocks of `framesPerBuffer` frames go to `tap`.
    virtual void installTap(int framesPerBuffer, Tap tap) = 0;
    // Throws AudioError when the input cannot be recorded.
    virtual void start() = 0;
    // No tap call is running or follows when it returns.
    virtual void stop() = 0;
    // False once stopped, or once the device went away or the server broke off.
    virtual bool isRunning() const = 0;
    // Told, on the engine's thread, whenever the input's configuration changes (including
    // its loss); the handler asks isRunning() (off that thread) what became of it.
    virtual void setConfigurationChangeHandler(std::function<void()> handler) = 0;
};

class AudioInputBackend {
public:
    virtual ~AudioInputBackend() = default;
    // Inputs people can choose, in the server's order; monitors of outputs are left out.
    virtual std::vector<AudioInputDevice> devices() = 0;
    // An engine on the input with this unique id, or on the default input; none when no
    // input has the id. Throws AudioError when the sound server cannot be reached.
    virtual std::unique_ptr<AudioInputEngine> makeEngine(const std::optional<std::string>& uniqueID) = 0;
};

} // namespace tavren
