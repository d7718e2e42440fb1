#pragma once
// Microphones on PulseAudio: every source that is not the monitor of an output, with its
// source name as unique id. The default input is the server's default source, or, when
// that is a monitor, the first real input.

#include "platform/audio/AudioInput.h"

namespace tavren {

class PulseAudioInput final : public AudioInputBackend {
public:
    std::vector<AudioInputDevice> devices() override;
    std::unique_ptr<AudioInputEngine> makeEngine(const std::optional<std::string>& uniqueID) override;
};

} // namespace tavren
