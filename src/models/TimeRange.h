#pragma once
// A half-open span [start, end) of seconds on one of the recording's time axes.

namespace tavren {

struct TimeRange {
    double start = 0;
    double end = 0;

    double duration() const { return end - start; }

    bool operator==(const TimeRange&) const = default;
};

} // namespace tavren
