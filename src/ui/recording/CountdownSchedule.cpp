/*
 * Works everything out from the time since the start and changes nothing after construction, so
 * its methods may be called in any order.
 */
#include "ui/recording/CountdownSchedule.h"

#include <algorithm>

namespace tavren {

namespace {

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t nanosecondsPerMillisecond = 1'000'000;

} // namespace

CountdownSchedule::CountdownSchedule(HostTime start, long long seconds)
    : start_(start)
    , seconds_(std::max(seconds, 0LL))
{
}

long long CountdownSchedule::valueAt(HostTime now) const
{
    // Compared before subtracting, so a moment before the start counts as zero elapsed.
    const std::int64_t elapsed = now > start_ ? static_cast<std::int64_t>(now - start_) : 0;
    const long long passed = elapsed / nanosecondsPerSecond;
    // With 3 seconds and 2.5 elapsed, 3 - 2 gives 1. The floor is 0 only for a countdown of 0.
    return std::max(seconds_ - passed, std::min(seconds_, 1LL));
}

bool CountdownSchedule::isOverAt(HostTime now) const
{
    return now >= start_ && static_cast<std::int64_t>(now - start_) >= seconds_ * nanosecondsPerSecond;
}

std::int64_t CountdownSchedule::millisecondsToNextStep(HostTime now) const
{
    if (isOverAt(now)) {
        return 0;
    }
    const std::int64_t elapsed = now > start_ ? static_cast<std::int64_t>(now - start_) : 0;
    const std::int64_t beforeStart = now < start_ ? static_cast<std::int64_t>(start_ - now) : 0;
    const std::int64_t nextStep = (elapsed / nanosecondsPerSecond + 1) * nanosecondsPerSecond;
    const std::int64_t remaining = nextStep - elapsed + beforeStart;
    // Half a millisecond left (500,000 ns) gives 1, not 0.
    return (remaining + nanosecondsPerMillisecond - 1) / nanosecondsPerMillisecond;
}

} // namespace tavren
