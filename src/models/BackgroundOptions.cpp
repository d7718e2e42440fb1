/*
 * Maps each gradient preset to a fixed pair of "#RRGGBB" texts in one switch, building a new
 * vector at every call.
 */
#include "models/BackgroundOptions.h"

namespace tavren {

std::vector<std::string> gradientPresetColors(GradientPreset preset)
{
    switch (preset) {
    case GradientPreset::sunset:
        return {"#FF6B6B", "#FFD93D"};
    case GradientPreset::ocean:
        return {"#0077B6", "#90E0EF"};
    case GradientPreset::forest:
        return {"#2D5016", "#7CB518"};
    case GradientPreset::lavender:
        return {"#E6E6FA", "#BA55D3"};
    case GradientPreset::fire:
        return {"#FF4500", "#FFD700"};
    case GradientPreset::midnight:
        return {"#191970", "#4169E1"};
    case GradientPreset::peach:
        return {"#FFCBA4", "#FF6B6B"};
    case GradientPreset::arctic:
        // Arctic shares the return after the switch, so a value outside the enumeration also gets
        // a pair.
        break;
    }
    return {"#E0FFFF", "#87CEEB"};
}

} // namespace tavren
