/*
 * Works out places and sizes as plain arithmetic on screen rectangles, keeping no state and moving
 * no window; callers apply the result. As y grows downwards, maxY() is a bottom edge and
 * subtracting from it moves up.
 */
#include "ui/recording/FloatingPlacement.h"

namespace tavren {

Point bottomCentredOrigin(const Rect& visibleFrame, const Size& size)
{
    // On a 1440 by 900 frame at (0, 0) a 580 by 66 bar gets x = 720 - 290 = 430 and y = 900 - 40 -
    // 66 = 794.
    return {visibleFrame.x + visibleFrame.width / 2 - size.width / 2,
            visibleFrame.maxY() - floatingBottomGap - size.height};
}

std::optional<Point> controlBarOrigin(const Size& bar, const std::vector<Rect>& visibleFrames,
                                      const std::optional<Rect>& mainVisibleFrame,
                                      const std::optional<Point>& draggedOrigin)
{
    if (!mainVisibleFrame) {
        return std::nullopt;
    }
    if (draggedOrigin) {
        const Rect placed{draggedOrigin->x, draggedOrigin->y, bar.width, bar.height};
        for (const Rect& frame : visibleFrames) {
            // Touching edges count as inside. A bar straddling two screens fits neither frame, so
            // it falls back to the default place.
            if (placed.x >= frame.x && placed.y >= frame.y && placed.maxX() <= frame.maxX()
                && placed.maxY() <= frame.maxY()) {
                return draggedOrigin;
            }
        }
    }
    return bottomCentredOrigin(*mainVisibleFrame, bar);
}

double recordingControlsHeightFor(bool hasWarning)
{
    return hasWarning ? recordingControlsWarningHeight : recordingControlsHeight;
}

Rect keepingBottomEdge(const Rect& frame, double height)
{
    // Growing from 44 to 130 at y = 700 keeps the bottom at 744 and moves y to 614.
    return {frame.x, frame.maxY() - height, frame.width, height};
}

Rect countdownFrame(const std::optional<Rect>& screenFrame)
{
    if (!screenFrame) {
        return {0, 0, countdownSide, countdownSide};
    }
    return {screenFrame->x + screenFrame->width / 2 - countdownSide / 2,
            screenFrame->y + screenFrame->height / 2 - countdownSide / 2, countdownSide, countdownSide};
}

Point cameraBubbleOrigin(const Rect& visibleFrame, const Size& size)
{
    constexpr double margin = 20;
    return {visibleFrame.maxX() - size.width - margin, visibleFrame.maxY() - size.height - margin};
}

} // namespace tavren
