#pragma once
// Plays a sine tone into the default PulseAudio output with `pacat` for as long as it
// lives (the tone repeats), so tests can record system audio.

#include "support/TempDir.h"

#include <sys/types.h>

namespace tavren::test {

class TonePlayer {
public:
    // `latencyMilliseconds` asks the server for that little buffering (0: its default).
    explicit TonePlayer(double frequency, double amplitude = 0.5, int latencyMilliseconds = 0);
    ~TonePlayer();
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

private:
    TempDir folder_;
    pid_t child_ = -1;
};

} // namespace tavren::test
