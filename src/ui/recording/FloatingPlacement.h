#pragma once
// Where the floating windows of a recording go. Every rectangle here is in top-left global
// points (Qt's virtual desktop); a screen's visible frame is the part that panels and
// docks leave free.

#include "platform/Geometry.h"

#include <optional>
#include <vector>

namespace tavren {

inline constexpr Size controlBarSize{580, 66};
inline constexpr double recordingControlsWidth = 310;
inline constexpr double recordingControlsHeight = 44;
inline constexpr double recordingControlsWarningHeight = 130;
inline constexpr double countdownSide = 220;
// Gap between the bottom of a screen's visible frame and the bar or panel.
inline constexpr double floatingBottomGap = 40;

// Centred horizontally on the visible frame, its bottom edge 40 points above the frame's.
Point bottomCentredOrigin(const Rect& visibleFrame, const Size& size);

// The control bar's place: the origin the user last dragged it to while the bar lies wholly
// inside one screen's visible frame there, else bottom-centred on the main screen. None
// without a main screen (the bar stays where it is).
std::optional<Point> controlBarOrigin(const Size& bar, const std::vector<Rect>& visibleFrames,
                                      const std::optional<Rect>& mainVisibleFrame,
                                      const std::optional<Point>& draggedOrigin);

// The recording panel's height: taller while a warning shows above its controls.
double recordingControlsHeightFor(bool hasWarning);

// The panel with a new height and the same bottom edge, so it grows and shrinks at its top.
Rect keepingBottomEdge(const Rect& frame, double height);

// The camera bubble's place: its bottom-right corner 20 points in from the visible frame's
// bottom-right corner.
Point cameraBubbleOrigin(const Rect& visibleFrame, const Size& size);

// The countdown square centred on the screen's frame; at (0, 0) without a screen.
Rect countdownFrame(const std::optional<Rect>& screenFrame);

} // namespace tavren
