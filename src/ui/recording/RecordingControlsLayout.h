#pragma once
// Where everything of the recording panel lies, in the coordinates of its panel (top-left,
// y down): the 44-point control row at the bottom, centred, and above it, while a warning
// shows, the warning box over the rest of the panel.

#include "platform/Geometry.h"

namespace tavren {

struct RecordingControlsLayout {
    Size panel;
    Rect bar;
    Rect stop;          // the circle; clicks count inside it only
    Rect dot;
    Rect status;        // "REC" or "Paused"
    Rect time;
    Rect divider;
    Rect pause;
    Rect restart;
    Rect remove;
    Rect warning;       // empty without a warning

    bool operator==(const RecordingControlsLayout&) const = default;
};

// `statusWidth`: room for the wider of the two status words; `timeWidth`: the time text's
// width now (callers give at least the width of "59:59" so the buttons stand still while
// the clock runs under an hour).
RecordingControlsLayout recordingControlsLayout(bool hasWarning, double statusWidth, double timeWidth);

} // namespace tavren
