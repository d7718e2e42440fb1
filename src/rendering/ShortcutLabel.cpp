/*
 * Chooses the logged key press to show at a given time and works out its texts, measures and font.
 * The choice runs from the settings switch through a filter over the log to the last press that
 * passed. The functions share no state and don't call on one another beyond that, so texts, style
 * and font can be asked for in any order.
 */
#include "rendering/ShortcutLabel.h"

#include <QStringList>

#include <algorithm>

namespace tavren {

std::vector<KeyboardEvent> activeKeyboardEvents(const KeyboardData* log, bool singleKeysAllowed, double t, double duration)
{
    std::vector<KeyboardEvent> active;
    if (!log) {
        return active;
    }
    // Both ends of the window count: at t = 10 with a duration of 1.5, presses stamped 8.5 to 10
    // pass.
    const double start = std::max(t - duration, 0.0);
    for (const KeyboardEvent& event : log->events) {
        const ModifierKeys& held = event.modifiers;
        // A press holding none of these four counts as a single key and needs singleKeysAllowed.
        const bool shortcut = held.command || held.option || held.control || held.function;
        if (event.eventType == KeyboardEventType::keyDown && event.timestamp >= start && event.timestamp <= t
            && (singleKeysAllowed || shortcut)) {
            active.push_back(event);
        }
    }
    return active;
}

std::optional<KeyboardEvent> shownKeyboardEvent(const KeyboardData* log, const KeyboardSettings& settings, double t,
                                                double duration)
{
    if (!settings.showShortcuts) {
        return std::nullopt;
    }
    auto active = activeKeyboardEvents(log, settings.showSingleKeys, t, duration);
    if (active.empty()) {
        return std::nullopt;
    }
    // The last in log order, which is the latest press only as far as the log is in time order.
    return std::move(active.back());
}

std::vector<std::string> shortcutLabelParts(const KeyboardEvent& event)
{
    std::vector<std::string> parts;
    for (std::string& name : event.modifiers.symbols()) {
        parts.push_back(std::move(name));
        parts.emplace_back("+");
    }
    parts.push_back(event.keyDisplayName());
    return parts;
}

ShortcutLabelStyle shortcutLabelStyle(double labelScale, double scale)
{
    ShortcutLabelStyle style;
    // At labelScale 1.25 and scale 1 this gives 0.75 / 1.5 * 40 + 32 = 52.
    style.fontSize = ((labelScale - 0.5) / 1.5 * 40 + 32) * scale;
    style.spacing = 8 * scale;
    style.horizontalPadding = 28 * scale;
    style.verticalPadding = 12 * scale;
    style.cornerRadius = 12 * scale;
    style.outlineWidth = scale;
    return style;
}

QFont shortcutLabelFont(double pixelSize, int logicalDpi)
{
    // DejaVu Sans draws the arrow keys' names; the families after it are used when it is missing.
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Symbols 2"), QStringLiteral("Sans Serif")});
    font.setWeight(QFont::DemiBold);
    // Pixel sizes are whole numbers; a point size converts to the exact fraction.
    // Label scales are never clamped; beyond this size no label fits any picture.
    constexpr double largestPixelSize = 4096;
    // Written as a >= test so that NaN, like sizes below 1, becomes 1.
    const double size = pixelSize >= 1 ? std::min(pixelSize, largestPixelSize) : 1.0;
    // A point is 1/72 inch: 48 pixels at 96 dpi make 36 points. The lower bound of 1 prevents a
    // division by zero.
    font.setPointSizeF(size * 72.0 / std::max(logicalDpi, 1));
    return font;
}

} // namespace tavren
