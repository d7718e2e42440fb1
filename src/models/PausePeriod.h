#pragma once
// One span during which the user paused a recording, in recording time. Capture keeps
// running through it; the span is removed later through PauseTimeline.

#include "platform/StrictJson.h"

namespace tavren {

struct PausePeriod {
    double pauseTime = 0;
    double resumeTime = 0; // not before pauseTime

    double duration() const { return resumeTime - pauseTime; }

    static PausePeriod fromJson(const Json& object);
    Json toJson() const;

    bool operator==(const PausePeriod&) const = default;
};

} // namespace tavren
