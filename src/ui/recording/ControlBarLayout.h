#pragma once
// Where everything of the control bar lies, in the coordinates of its panel (top-left, y
// down). The bar keeps its natural width: a close button, three source buttons and the
// three device buttons with their fixed insets; the panel is 580 wide, or the bar's width
// when the bar needs more, and the bar sits centred in it.

#include "platform/Geometry.h"

#include <array>

namespace tavren {

struct ControlBarLayout {
    Size panel;
    Rect bar;
    Rect close;
    std::array<Rect, 3> sources;   // Display, Window, Area
    std::array<Rect, 2> dividers;
    Rect camera;
    Rect microphone;
    Rect systemAudio;
    Rect levelTrack;               // under the microphone's label

    bool operator==(const ControlBarLayout&) const = default;
};

inline constexpr double controlBarHeight = 66;
inline constexpr double cameraTextWidth = 70;
inline constexpr double microphoneTextWidth = 100;

// `iconWidth`: the device buttons' icon; `systemAudioTextWidth`: the natural width of the
// system-audio button's text as drawn now.
ControlBarLayout controlBarLayout(double iconWidth, double systemAudioTextWidth);

} // namespace tavren
