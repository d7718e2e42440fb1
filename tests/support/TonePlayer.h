#pragma once
// Plays a sine tone into the default PulseAudio output with `pacat` for as long as it
// lives (the tone repeats), so tests can record system audio.

#include "support/TempDir.h"

#include <sys/types.h>

namespace tavren::test {

class TonePlayer {
public:
    explicit TonePlayer(double frequency, double amplitude = 0.5);
    ~TonePlayer();
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

private:
    TempDir folder_;
    pid_t child_ = -1;
};

} // namespace tavren::test
