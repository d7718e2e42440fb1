/*
 * Ties two enumerations to their texts through EnumCases specializations and declares the lookup
 * that turns a preset into its colours.
 */
#pragma once
// What kind of background is drawn behind the video, and the gradient presets.

#include "platform/EnumText.h"

#include <string>
#include <vector>

namespace tavren {

enum class BackgroundType { wallpaper, gradient, color, image };

// An enumerator added to the type needs its own entry here; nothing in the table makes the
// compiler notice one left out.
template <>
struct EnumCases<BackgroundType> {
    static constexpr std::array cases{
        EnumCase<BackgroundType>{BackgroundType::wallpaper, "Wallpaper"},
        EnumCase<BackgroundType>{BackgroundType::gradient, "Gradient"},
        EnumCase<BackgroundType>{BackgroundType::color, "Color"},
        EnumCase<BackgroundType>{BackgroundType::image, "Image"},
    };
};

// A new preset needs an EnumCases entry and a case in gradientPresetColors; without the case it
// silently gets arctic's pair, which that function returns for whatever its switch leaves.
enum class GradientPreset { sunset, ocean, forest, lavender, fire, midnight, peach, arctic };

template <>
struct EnumCases<GradientPreset> {
    static constexpr std::array cases{
        EnumCase<GradientPreset>{GradientPreset::sunset, "Sunset"},
        EnumCase<GradientPreset>{GradientPreset::ocean, "Ocean"},
        EnumCase<GradientPreset>{GradientPreset::forest, "Forest"},
        EnumCase<GradientPreset>{GradientPreset::lavender, "Lavender"},
        EnumCase<GradientPreset>{GradientPreset::fire, "Fire"},
        EnumCase<GradientPreset>{GradientPreset::midnight, "Midnight"},
        EnumCase<GradientPreset>{GradientPreset::peach, "Peach"},
        EnumCase<GradientPreset>{GradientPreset::arctic, "Arctic"},
    };
};

// The preset's colour texts, left colour first.
std::vector<std::string> gradientPresetColors(GradientPreset preset);

} // namespace tavren
