/*
 * Lays the bar out by walking x from left to right, centring each item vertically and advancing by
 * its width and the gap after it. Where the walk ends is the bar's width, from which the panel's
 * width follows. Everything placed so far is then shifted to centre the bar, and the level track
 * is derived last from the shifted microphone button.
 */
#include "ui/recording/ControlBarLayout.h"

#include "ui/recording/FloatingPlacement.h"

#include <algorithm>

namespace tavren {

namespace {

constexpr double edgeInset = 12;
constexpr double closeSide = 44;
constexpr double dividerInset = 8;
constexpr double dividerHeight = 32;
constexpr double sourceWidth = 56;
constexpr double sourceHeight = 44;
constexpr double sourceSpacing = 2;
constexpr double deviceSpacing = 20;
constexpr double deviceHeight = 46;
constexpr double deviceInset = 10;   // left and right of a device label
constexpr double deviceIconGap = 6;
constexpr double levelInset = 5;
constexpr double levelHeight = 3;

// An icon of 16 and a text of 70 give 10 + 16 + 6 + 70 + 10 = 112.
double deviceWidth(double iconWidth, double textWidth)
{
    return deviceInset + iconWidth + deviceIconGap + textWidth + deviceInset;
}

} // namespace

ControlBarLayout controlBarLayout(double iconWidth, DeviceTextWidths texts)
{
    ControlBarLayout layout;
    const auto centred = [](double x, double width, double height) {
        return Rect{x, (controlBarHeight - height) / 2, width, height};
    };
    double x = edgeInset;
    layout.close = centred(x, closeSide, closeSide);
    x += closeSide + dividerInset;
    layout.dividers[0] = centred(x, 1, dividerHeight);
    x += 1 + dividerInset;
    for (Rect& source : layout.sources) {
        source = centred(x, sourceWidth, sourceHeight);
        x += sourceWidth + sourceSpacing;
    }
    // The loop leaves one spacing after the last source; taking it back puts the divider exactly 8
    // from that button: it ends at 245, the divider starts at 253.
    x += dividerInset - sourceSpacing;
    layout.dividers[1] = centred(x, 1, dividerHeight);
    x += 1 + dividerInset;
    // A text of 40 still gets 70, and one of 200 gets 150.
    const double camera = std::clamp(texts.camera, cameraTextWidth, mostCameraTextWidth);
    layout.camera = centred(x, deviceWidth(iconWidth, camera), deviceHeight);
    x = layout.camera.maxX() + deviceSpacing;
    const double microphone = std::clamp(texts.microphone, microphoneTextWidth, mostMicrophoneTextWidth);
    layout.microphone = centred(x, deviceWidth(iconWidth, microphone), deviceHeight);
    x = layout.microphone.maxX() + deviceSpacing;
    // The system audio text has no limits and takes its measured width as it is.
    layout.systemAudio = centred(x, deviceWidth(iconWidth, texts.systemAudio), deviceHeight);
    x = layout.systemAudio.maxX() + edgeInset;

    // With an icon of 16 and texts of 70, 100 and 80 the walk ends at 690. That exceeds the
    // panel's minimum, so the panel grows to 690 and the shift is 0.
    const double barWidth = x;
    layout.panel = {std::max(controlBarSize.width, barWidth), controlBarHeight};
    const double shift = (layout.panel.width - barWidth) / 2;
    // These were placed as if the bar began at 0. The bar and the level track are absent because
    // they are set below from shifted values; adding them here would have no lasting effect.
    for (Rect* rect : {&layout.close, &layout.dividers[0], &layout.sources[0], &layout.sources[1],
                       &layout.sources[2], &layout.dividers[1], &layout.camera, &layout.microphone,
                       &layout.systemAudio}) {
        rect->x += shift;
    }
    layout.bar = {shift, 0, barWidth, controlBarHeight};
    // The microphone button spans y 10 to 56, so the track lies at 56 - 5 - 3 = 48.
    layout.levelTrack = {layout.microphone.x + levelInset, layout.microphone.maxY() - levelInset - levelHeight,
                         layout.microphone.width - 2 * levelInset, levelHeight};
    return layout;
}

} // namespace tavren
