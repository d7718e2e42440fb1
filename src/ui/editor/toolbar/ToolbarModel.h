#pragma once
// What the editor's toolbar shows, without a widget: the aspect-ratio button and its list,
// and how the undo and redo buttons look for their availability and hover.

#include "models/OutputAspectRatio.h"

#include <optional>
#include <string>
#include <vector>

namespace tavren {

struct AspectRatioButtonFace {
    std::string symbol;
    std::string label;

    bool operator==(const AspectRatioButtonFace&) const = default;
};

// The ratio's symbol and label; without an open project, the 16:9 symbol and "Auto".
AspectRatioButtonFace aspectRatioButtonFace(std::optional<OutputAspectRatio> current);

struct AspectRatioRow {
    OutputAspectRatio ratio;
    std::string label;
    bool selected = false;
    std::string icon; // "checkmark.circle.fill" when selected, else "circle"

    bool operator==(const AspectRatioRow&) const = default;
};

// One row per ratio in declared order; none without an open project.
std::vector<AspectRatioRow> aspectRatioRows(std::optional<OutputAspectRatio> current);

struct HistoryButtonLook {
    double contentOpacity = 0.7; // of white
    bool hoverFill = false;      // white at 10 % behind the icon
    bool pointingHand = false;

    bool operator==(const HistoryButtonLook&) const = default;
};

// Undo and redo: dim and inert while unavailable, even under the pointer.
HistoryButtonLook historyButtonLook(bool available, bool hovered);

} // namespace tavren
