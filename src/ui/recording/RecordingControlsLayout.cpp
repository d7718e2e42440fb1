/*
 * Lays the control row out from left to right as if it stood alone at (0, 0), then shifts it to
 * its place in the panel. The panel's size depends on the row's final width, so the shift has to
 * come last.
 */
#include "ui/recording/RecordingControlsLayout.h"

#include "ui/recording/FloatingPlacement.h"

#include <algorithm>

namespace tavren {

namespace {

constexpr double groupPadding = 14;
constexpr double leftSpacing = 10;
constexpr double rightSpacing = 14;
constexpr double stopSide = 26;
constexpr double dotSide = 8;
constexpr double dotGap = 4;
constexpr double buttonSide = 24;
constexpr double dividerHeight = 24;
constexpr double warningGap = 6;

} // namespace

RecordingControlsLayout recordingControlsLayout(bool hasWarning, double statusWidth, double timeWidth)
{
    RecordingControlsLayout layout;
    const double barHeight = recordingControlsHeight;
    const auto centred = [&](double x, double width, double height) {
        return Rect{x, (barHeight - height) / 2, width, height};
    };
    // x is the left edge of the next item. With a status 40 wide and a time 42 wide, stop starts
    // at 14, the dot at 50, the status at 62, the time at 112, the divider at 168 and pause at
    // 183.
    double x = groupPadding;
    layout.stop = centred(x, stopSide, stopSide);
    x += stopSide + leftSpacing;
    layout.dot = centred(x, dotSide, dotSide);
    x += dotSide + dotGap;
    layout.status = centred(x, statusWidth, barHeight);
    x += statusWidth + leftSpacing;
    layout.time = centred(x, timeWidth, barHeight);
    x += timeWidth + groupPadding;
    layout.divider = centred(x, 1, dividerHeight);
    x += 1 + groupPadding;
    for (Rect* button : {&layout.pause, &layout.restart, &layout.remove}) {
        *button = centred(x, buttonSide, buttonSide);
        x += buttonSide + rightSpacing;
    }
    // The loop leaves a button gap after the last button; the end padding replaces it. In the
    // example the width is 297.
    const double barWidth = x - rightSpacing + groupPadding;

    const double height = recordingControlsHeightFor(hasWarning);
    layout.panel = {std::max(recordingControlsWidth, barWidth), height};
    // A row of 297 in a panel of 310 moves right by 6.5; a wider row widens the panel and dx is 0.
    const double dx = (layout.panel.width - barWidth) / 2;
    const double dy = height - barHeight;
    for (Rect* rect : {&layout.stop, &layout.dot, &layout.status, &layout.time, &layout.divider, &layout.pause,
                       &layout.restart, &layout.remove}) {
        rect->x += dx;
        rect->y += dy;
    }
    layout.bar = {dx, dy, barWidth, barHeight};
    if (hasWarning) {
        // At a height of 130, dy is 86 and the box is 80 high, leaving the gap above the row.
        layout.warning = {0, 0, layout.panel.width, dy - warningGap};
    }
    return layout;
}

} // namespace tavren
