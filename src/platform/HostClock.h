#pragma once
// The host clock: CLOCK_MONOTONIC in nanoseconds. Capture time stamps, the recording
// reference time and the playback clock all count on it; host time units are nanoseconds.

#include <cstdint>

namespace tavren {

using HostTime = std::uint64_t;

HostTime hostTimeNow();

constexpr double hostTimeToSeconds(HostTime time) { return static_cast<double>(time) / 1e9; }
// Seconds from `from` to `to`, negative when `to` comes first.
constexpr double hostSecondsBetween(HostTime from, HostTime to)
{
    return static_cast<double>(static_cast<std::int64_t>(to - from)) / 1e9;
}
constexpr HostTime secondsToHostTime(double seconds)
{
    return seconds <= 0 ? 0 : static_cast<HostTime>(seconds * 1e9 + 0.5);
}

} // namespace tavren
