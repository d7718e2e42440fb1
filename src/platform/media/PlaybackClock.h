#pragma once
// The clock a player's picture and sound follow, in seconds of item time. While sound
// plays it is driven by what the sound server has played of the current run; without
// sound (no audio track, no server, or the sound of the run has ended) by the host's
// monotonic clock. Shared by the player's threads; every member is thread-safe.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace tavren {

class PlaybackClock {
public:
    // Seconds the sound server has played of one run (a generation of the output).
    using PlayedSeconds = std::function<double(std::uint64_t generation)>;

    explicit PlaybackClock(PlayedSeconds played = {}) : played_(std::move(played)) {}

    void setDuration(double seconds);
    // Starts a new run at `time` with `rate`. With `generation` the clock holds still until
    // that run's sound starts playing and then follows it; without, it follows the host clock.
    void restart(double time, double rate, bool running, std::optional<std::uint64_t> generation);
    void pause();
    void resume();
    // The run's sound has been played to its end: the host clock carries on from here.
    void soundEnded(std::uint64_t generation);

    double now() const;
    double rate() const;
    bool running() const;

private:
    double nowLocked() const;

    PlayedSeconds played_;
    mutable std::mutex mutex_;
    double duration_ = 0;
    double anchorTime_ = 0;
    double rate_ = 1;
    bool running_ = false;
    std::optional<std::uint64_t> generation_;
    double anchorPlayed_ = 0;
    double anchorHost_ = 0;
    mutable double lastRead_ = 0; // the time last read while running
};

} // namespace tavren
