#pragma once
// Plays a sine tone into the default PulseAudio output with `pacat` for as long as it
// lives (the tone repeats), so tests can record system audio.

#include "support/TempDir.h"

#include <sys/types.h>

#include <atomic>
#include <thread>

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

// A tone that begins when asked: silence streams to the default output from creation on,
// with about `latencyMilliseconds` of it buffered, and start() switches to the tone, which
// is then heard that much later. For tests that need a sound at a known moment.
class SwitchedTonePlayer {
public:
    SwitchedTonePlayer(double frequency, double amplitude = 0.5, int latencyMilliseconds = 10);
    ~SwitchedTonePlayer();
    SwitchedTonePlayer(const SwitchedTonePlayer&) = delete;
    SwitchedTonePlayer& operator=(const SwitchedTonePlayer&) = delete;

    // Whether the output stream is running (it may take a moment after creation).
    bool isStreaming() const { return streaming_; }
    void start() { playing_ = true; }

private:
    void run(double frequency, double amplitude, int latencyMilliseconds);

    std::atomic<bool> streaming_{false};
    std::atomic<bool> playing_{false};
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

} // namespace tavren::test
