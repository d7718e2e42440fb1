#include "ui/recording/WindowPickerModel.h"

#include <algorithm>
#include <cmath>

namespace tavren {

namespace {

const std::string unknown = "Unknown";

std::string wholeNumber(double value)
{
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
        const std::string application = window.application.value_or("");
        info.title = !window.title.empty() ? window.title : !application.empty() ? application : unknown;
        info.appName = !application.empty() ? application : unknown;
        info.appBundleID = window.application;
        info.cgFrame = {static_cast<double>(window.frame.x), static_cast<double>(window.frame.y),
                        static_cast<double>(window.frame.width), static_cast<double>(window.frame.height)};
        result.push_back(std::move(info));
    }
    return result;
}

Rect pickerRect(const Rect& global, Point origin)
{
    return {global.x - origin.x, global.y - origin.y, global.width, global.height};
}

bool rectContains(const Rect& rect, Point point)
{
    return point.x >= rect.x && point.x < rect.maxX() && point.y >= rect.y && point.y < rect.maxY();
}

std::optional<WindowInfo> windowAt(const std::vector<WindowInfo>& windows, Point origin, Point point)
{
    for (const WindowInfo& window : windows) {
        const Rect frame = pickerRect(window.cgFrame, origin);
        if (rectContains(frame, point)) {
            WindowInfo hovered = window;
            hovered.frame = frame;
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
    card.titlePointSize = std::min(window.frame.width / 20, 18.0);
    card.sizeText = wholeNumber(window.cgFrame.width) + " \u00d7 " + wholeNumber(window.cgFrame.height);
    return card;
}

} // namespace tavren
