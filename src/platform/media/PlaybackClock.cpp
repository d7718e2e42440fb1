/*
 * Computes item time as an anchor plus rate times the seconds elapsed since it, measured by the
 * played sound or by the host clock. Each change of state sets a new anchor, so time carries on
 * without a jump when the source changes or a pause ends. One mutex guards the state and is held
 * while played_ runs, so that function must not call back into the clock.
 */
#include "platform/media/PlaybackClock.h"

#include "platform/HostClock.h"

#include <algorithm>

namespace tavren {

namespace {
double hostSeconds()
{
    return hostTimeToSeconds(hostTimeNow());
}
} // namespace

void PlaybackClock::setDuration(double seconds)
{
    std::lock_guard lock(mutex_);
    duration_ = seconds;
}

double PlaybackClock::nowLocked() const
{
    double time = anchorTime_;
    if (running_) {
        // Anchored at 10 s with rate 2, 3 s of played sound reads as 16 s.
        time += generation_ ? rate_ * (played_(*generation_) - anchorPlayed_) : rate_ * (hostSeconds() - anchorHost_);
        // The sound server's reports can place the sound a hair behind the last reading;
        // a running clock holds still rather than going back.
        time = std::max(time, lastRead_);
    }
    // Until a duration is set the upper bound is 0, so readings stay at 0.
    lastRead_ = std::clamp(time, 0.0, std::max(duration_, 0.0));
    return lastRead_;
}

void PlaybackClock::restart(double time, double rate, bool running, std::optional<std::uint64_t> generation)
{
    std::lock_guard lock(mutex_);
    anchorTime_ = time;
    lastRead_ = time;
    rate_ = rate;
    running_ = running;
    generation_ = played_ ? generation : std::nullopt;
    anchorPlayed_ = 0;
    anchorHost_ = hostSeconds();
}

void PlaybackClock::pause()
{
    std::lock_guard lock(mutex_);
    anchorTime_ = nowLocked();
    lastRead_ = anchorTime_;
    running_ = false;
}

void PlaybackClock::resume()
{
    std::lock_guard lock(mutex_);
    if (running_) {
        return;
    }
    running_ = true;
    anchorHost_ = hostSeconds();
    anchorPlayed_ = generation_ ? played_(*generation_) : 0;
}

void PlaybackClock::soundEnded(std::uint64_t generation)
{
    std::lock_guard lock(mutex_);
    if (generation_ != generation) {
        return;
    }
    // Read before the generation is cleared, while the time still comes from the played sound.
    anchorTime_ = nowLocked();
    generation_.reset();
    anchorHost_ = hostSeconds();
}

double PlaybackClock::now() const
{
    std::lock_guard lock(mutex_);
    return nowLocked();
}

double PlaybackClock::rate() const
{
    std::lock_guard lock(mutex_);
    return rate_;
}

bool PlaybackClock::running() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

} // namespace tavren
