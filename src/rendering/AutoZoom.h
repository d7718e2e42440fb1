#pragma once
// Zoom frames placed automatically when a freshly recorded project opens: around the
// clicks and the places where the pointer came to rest, grouped into spans, ranked by how
// many such moments they hold and kept within 60 % of the recording's length.
// All times are content time (recording time without the paused spans); the pauses are
// in ascending order.

#include "models/CursorData.h"
#include "models/PausePeriod.h"
#include "models/ZoomKeyframe.h"
#include "platform/Uuid.h"

#include <functional>
#include <vector>

namespace tavren {

using UuidSource = std::function<Uuid()>;

// Clicks inside the recorded area, outside the pauses (also just before one) and from
// 0.5 s after the start to 1 s before the end, in time order.
std::vector<double> autoZoomClickTimes(const CursorData& log, const std::vector<PausePeriod>& pauses,
                                       double contentLength);

// The starts of the pointer's rests: at least 1 s within 1 % of the recorded width, at
// least 10 % of the width away from the previous rest, inside the recorded area, from
// 0.5 s after the start to 3 s before the end; in time order.
std::vector<double> autoZoomActivityTimes(const CursorData& log, const std::vector<PausePeriod>& pauses,
                                          double contentLength);

// New zoom frames at level 1.5 sorted by start, none overlapping; empty without a log,
// without content or without a recorded area. `newId` names every frame.
std::vector<ZoomKeyframe> generateAutoZoomKeyframes(const CursorData* log, const std::vector<PausePeriod>& pauses,
                                                    double contentLength, const UuidSource& newId = &Uuid::random);

} // namespace tavren
