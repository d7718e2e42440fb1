#pragma once
// When the countdown shows which number, reckoned from the moment it began on the host
// clock rather than by adding up timer periods: a timer may fire a little early or late,
// and those errors must neither add up nor shorten a second. N numbers take N whole
// seconds; the recording starts when they are over.

#include "platform/HostClock.h"

#include <cstdint>

namespace tavren {

class CountdownSchedule {
public:
    CountdownSchedule() = default;
    CountdownSchedule(HostTime start, long long seconds);

    // The number shown at `now`: `seconds` during the first second, one less each second
    // after, never below 1 (before the start, the first number).
    long long valueAt(HostTime now) const;
    // Whether all the numbers have had their whole second.
    bool isOverAt(HostTime now) const;
    // Milliseconds from `now` until the number changes or the countdown is over, rounded
    // up so that a timer set for it never wakes before; 0 once it is over.
    std::int64_t millisecondsToNextStep(HostTime now) const;

private:
    HostTime start_ = 0;
    long long seconds_ = 0;
};

} // namespace tavren
