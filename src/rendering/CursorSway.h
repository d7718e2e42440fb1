#pragma once
// The pointer's sway: the artwork leans in the direction the pointer moves sideways, more
// the faster it goes. Shared by the preview and the export so that both lean alike.

#include "models/CursorData.h"
#include "models/PauseTimeline.h"

namespace tavren {

// Degrees of lean (positive for a pointer moving right) at `recordingTime`: the mean
// sideways speed over the last 0.2 s of content time, the newest of its eight 25 ms
// intervals weighing most, as a share of the recorded area's width per second × 15,
// within ±12. Look-ups are held at `stopTime` and at the start of the recording. 0 when
// the log has no positions or the area has no width.
double cursorSwayAngle(const CursorData& log, const PauseTimeline& pauses, double recordingTime, double stopTime);

} // namespace tavren
