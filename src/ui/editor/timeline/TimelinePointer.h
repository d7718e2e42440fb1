#pragma once
// The pointer shapes the timeline asks for; the widget shows them on itself only.

namespace tavren {

enum class TimelinePointer { arrow, resizeLeftRight, openHand, crosshair, scissors };

} // namespace tavren
