/*
 * Works out plain values from the arguments alone and keeps nothing between calls, so the toolbar
 * must ask again whenever the ratio, availability or hover changes.
 */
#include "ui/editor/toolbar/ToolbarModel.h"

namespace tavren {

AspectRatioButtonFace aspectRatioButtonFace(std::optional<OutputAspectRatio> current)
{
    if (!current) {
        return {"rectangle.ratio.16.to.9", "Auto"};
    }
    return {std::string(aspectRatioSymbol(*current)), std::string(enumToText(*current))};
}

std::vector<AspectRatioRow> aspectRatioRows(std::optional<OutputAspectRatio> current)
{
    std::vector<AspectRatioRow> rows;
    // Returning here also keeps `*current` in the loop below valid.
    if (!current) {
        return rows;
    }
    for (const OutputAspectRatio ratio : allCases<OutputAspectRatio>()) {
        const bool selected = ratio == *current;
        rows.push_back({ratio, std::string(enumToText(ratio)), selected, selected ? "checkmark.circle.fill" : "circle"});
    }
    return rows;
}

HistoryButtonLook historyButtonLook(bool available, bool hovered)
{
    // Tested before hover, so an unavailable button stays at 0.3 under the pointer, while an
    // available one rises from 0.7 to 1.0.
    if (!available) {
        return {0.3, false, false};
    }
    return {hovered ? 1.0 : 0.7, hovered, hovered};
}

} // namespace tavren
