#pragma once
// Records what the default sound output plays (its monitor source) as mono float, and
// stamps every sample with the host time it was played, for measuring when sound came out.

#include "platform/HostClock.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tavren::test {

class MonitorRecorder {
public:
    static constexpr int kSampleRate = 48000;

    // Starts recording at once; fails the calling test when the server cannot be reached.
    MonitorRecorder();
    ~MonitorRecorder();

    // Waits (running the event loop) until the first recorded audio arrives: a new record
    // stream needs a while before it delivers anything. False after `timeoutSeconds`.
    bool waitForData(double timeoutSeconds);

    struct Onset {
        double hostSeconds; // when the sample was played
    };
    // Starts of sound after at least `quietSeconds` below `threshold`, in order.
    std::vector<Onset> onsets(float threshold, double quietSeconds) const;

    struct State;

private:
    void connect();

    std::unique_ptr<State> state_;
};

} // namespace tavren::test
