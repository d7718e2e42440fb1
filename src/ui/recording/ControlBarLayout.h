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
// The room of the camera's and the microphone's texts: at least the least, so that the bar
// keeps its width between short names, and at most the most, beyond which a long device
// name is cut with an ellipsis.
inline constexpr double cameraTextWidth = 70;
inline constexpr double microphoneTextWidth = 100;
inline constexpr double mostCameraTextWidth = 150;
inline constexpr double mostMicrophoneTextWidth = 170;

// The natural widths of the device buttons' texts as drawn now.
struct DeviceTextWidths {
    double camera = 0;
    double microphone = 0;
    double systemAudio = 0;
};

// `iconWidth`: the device buttons' icon.
ControlBarLayout controlBarLayout(double iconWidth, DeviceTextWidths texts);

} // namespace tavren
