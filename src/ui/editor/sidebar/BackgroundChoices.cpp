/*
 * Decides whether a gradient preset counts as chosen by comparing colour texts, and draws the
 * uniform index behind the random wallpaper.
 */
#include "ui/editor/sidebar/BackgroundChoices.h"

#include <algorithm>
#include <cctype>

namespace tavren {

namespace {

std::string upper(std::string text)
{
    // toupper is defined for unsigned char values, hence the parameter type.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace

bool isPresetRinged(const std::vector<std::string>& colours, GradientPreset preset)
{
    if (colours.size() < 2) {
        return false;
    }
    const std::vector<std::string> pair = gradientPresetColors(preset);
    return upper(colours[0]) == upper(pair[0]) && upper(colours[1]) == upper(pair[1]);
}

std::size_t randomIndex(std::size_t count, std::mt19937& random)
{
    // The bound is inclusive; a count of 0 would wrap it to the largest size_t.
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

} // namespace tavren
