/*
 * Folds the monotonic clock's seconds and nanoseconds into one unsigned nanosecond count.
 */
#include "platform/HostClock.h"

#include <time.h>

namespace tavren {

HostTime hostTimeNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<HostTime>(now.tv_sec) * 1'000'000'000ull + static_cast<HostTime>(now.tv_nsec);
}

} // namespace tavren
