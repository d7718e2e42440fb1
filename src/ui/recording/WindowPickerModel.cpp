/*
 * Turns the system's window list into entries the picker can hit-test and describe. Lists stay
 * ordered front to back throughout: covers go in at the front, and the hit test stops at the first
 * entry holding the point. That test returns a copy with its picker-space frame filled in, which
 * the card needs for its title size.
 */
#include "ui/recording/WindowPickerModel.h"

#include <algorithm>
#include <cmath>

namespace tavren {

namespace {

const std::string unknown = "Unknown";

std::string wholeNumber(double value)
{
    // Converting NaN or infinity to an integer is undefined, so those become "0"; fractions are
    // cut, 1279.9 giving "1279".
    return std::isfinite(value) ? std::to_string(static_cast<long long>(std::trunc(value))) : "0";
}

} // namespace

std::vector<WindowInfo> pickableWindows(const std::vector<ShareableWindow>& windows)
{
    std::vector<WindowInfo> result;
    for (const ShareableWindow& window : windows) {
        if (!window.isOnScreen) {
            continue;
        }
        WindowInfo info;
        info.id = window.windowID;
        info.windowID = window.windowID;
        // A missing application name and an empty one are treated alike from here on, while
        // appBundleID keeps the difference.
        const std::string application = window.application.value_or("");
        info.title = !window.title.empty() ? window.title : !application.empty() ? application : unknown;
        info.appName = !application.empty() ? application : unknown;
        info.appBundleID = window.application;
        info.cgFrame = {static_cast<double>(window.frame.x), static_cast<double>(window.frame.y),
                        static_cast<double>(window.frame.width), static_cast<double>(window.frame.height)};
        const PixelRect& decorated = window.decoratedFrame;
        // Without a usable decorated frame the plain one stands in, so the hit test still has an
        // area to check.
        info.decoratedFrame = decorated.width > 0 && decorated.height > 0
                                  ? Rect{static_cast<double>(decorated.x), static_cast<double>(decorated.y),
                                         static_cast<double>(decorated.width), static_cast<double>(decorated.height)}
                                  : info.cgFrame;
        result.push_back(std::move(info));
    }
    return result;
}

void addCovers(std::vector<WindowInfo>& windows, const std::vector<Rect>& covers)
{
    std::vector<WindowInfo> front;
    for (const Rect& cover : covers) {
        WindowInfo info;
        info.cgFrame = cover;
        info.decoratedFrame = cover;
        info.pickable = false;
        front.push_back(std::move(info));
    }
    // Covers must precede the windows, because windowAt takes the first match; their own order is
    // kept.
    windows.insert(windows.begin(), front.begin(), front.end());
}

Rect pickerRect(const Rect& global, Point origin)
{
    // With a screen origin of (1920, 0), a window at (2000, 100) lands at (80, 100), its size
    // unchanged.
    return {global.x - origin.x, global.y - origin.y, global.width, global.height};
}

bool rectContains(const Rect& rect, Point point)
{
    // Half-open edges give a point on the border of two adjoining windows to just one of them.
    return point.x >= rect.x && point.x < rect.maxX() && point.y >= rect.y && point.y < rect.maxY();
}

std::optional<WindowInfo> windowAt(const std::vector<WindowInfo>& windows, Point origin, Point point)
{
    for (const WindowInfo& window : windows) {
        const bool decorated = window.decoratedFrame.width > 0 && window.decoratedFrame.height > 0;
        if (rectContains(pickerRect(decorated ? window.decoratedFrame : window.cgFrame, origin), point)) {
            if (!window.pickable) {
                // The search ends at a cover instead of going on, otherwise the window hidden
                // beneath it would be offered.
                return std::nullopt;
            }
            WindowInfo hovered = window;
            // The match may come from the decorations, but the frame is taken without them, so the
            // point can lie outside it when the pointer is on a title bar.
            hovered.frame = pickerRect(window.cgFrame, origin);
            return hovered;
        }
    }
    return std::nullopt;
}

WindowCard windowCard(const WindowInfo& window)
{
    WindowCard card;
    card.appName = window.appName;
    if (!window.title.empty() && window.title != window.appName) {
        card.title = window.title;
    }
    // A frame 200 wide gives 10 points; from 360 upwards the limit of 18 holds.
    card.titlePointSize = std::min(window.frame.width / 20, 18.0);
    card.sizeText = wholeNumber(window.cgFrame.width) + " \u00d7 " + wholeNumber(window.cgFrame.height);
    return card;
}

} // namespace tavren
