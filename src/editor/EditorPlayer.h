#pragma once
// What the editor asks of one media player (screen, camera or microphone). A player plays
// whenever its rate is not zero: the editor starts playback by setting rates, never with a
// separate play command. Main thread only.

#include <optional>

namespace tavren {

class EditorPlayer {
public:
    virtual ~EditorPlayer() = default;

    virtual void pause() = 0;
    virtual float rate() const = 0;
    virtual void setRate(float rate) = 0;
    // Seconds of player time; zero tolerances land exactly. Returns at once.
    virtual void seek(double time, double toleranceBefore, double toleranceAfter) = 0;
    virtual double currentTime() const = 0;
    // Of the current item once it is ready to play; none before, or without an item.
    virtual std::optional<double> readyDuration() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setMuted(bool muted) = 0;
};

} // namespace tavren
