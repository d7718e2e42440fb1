#pragma once
// The shortcut label shown near the bottom of the picture: which logged press it shows at a
// given recording time, what it says and how large its parts are. Shared by the export's
// KeyboardRenderer and the preview's overlay, so both show the same label. Sizes are given
// for a picture 1280 units wide and multiplied by `scale` (picture width / 1280).

#include "models/KeyboardData.h"
#include "models/KeyboardEvent.h"
#include "models/EditorSettings.h"

#include <QFont>

#include <optional>
#include <string>
#include <vector>

namespace tavren {

// How long a press stays on screen, in seconds.
inline constexpr double shortcutLabelDuration = 1.5;

// The key-down presses of `log` with a time stamp in [max(t - duration, 0), t], in log
// order, that hold command, option, control or fn, or any press when `singleKeysAllowed`.
// Empty without a log.
std::vector<KeyboardEvent> activeKeyboardEvents(const KeyboardData* log, bool singleKeysAllowed, double t, double duration);

// The press the label shows at recording time t: the last active one; none when labels are
// switched off or there is no log.
std::optional<KeyboardEvent> shownKeyboardEvent(const KeyboardData* log, const KeyboardSettings& settings, double t,
                                                double duration);

// The label's texts: the held modifiers' names, each followed by a "+", then the key's name
// ("Ctrl", "+", "C"), as desktops write key combinations.
std::vector<std::string> shortcutLabelParts(const KeyboardEvent& event);

struct ShortcutLabelStyle {
    double fontSize = 0;          // pixels
    double spacing = 0;           // between the texts
    double horizontalPadding = 0; // left and right of the row
    double verticalPadding = 0;   // above and below the text
    double cornerRadius = 0;
    double outlineWidth = 0;
    double bottomMargin = 0.05;   // pill bottom above the picture's bottom, share of its height
};

// 32 units at labelScale 0.5 to 72 at 2.0, on a line through those two.
ShortcutLabelStyle shortcutLabelStyle(double labelScale, double scale);

// Semibold text `pixelSize` pixels high (fractions kept) on a device of `logicalDpi`, from a
// family that has the arrow keys' symbols.
QFont shortcutLabelFont(double pixelSize, int logicalDpi);

} // namespace tavren
