#pragma once
// What is drawn behind the screen video and how the video sits on it. Lengths are
// points of a 1280-point-wide output; like the other settings records these are plain
// values that keep whatever a document holds, colour texts included.

#include "models/BackgroundOptions.h"
#include "platform/StrictJson.h"

#include <optional>
#include <string>
#include <vector>

namespace tavren {

// The shadow under the video, also used by the camera overlay.
struct ShadowSettings {
    double intensity = 50.0; // percent opacity of the black shadow; 0 = none
    double blur = 50.0;
    bool isDirectional = true; // false: centred under its object, no offset
    double distance = 25.0; // offset of distance × 0.3 points
    double angle = 135.0; // degrees, x right and y down: 135 is down and to the left

    static ShadowSettings fromJson(const Json& value); // throws FormatError
    Json toJson() const;
    bool operator==(const ShadowSettings&) const = default;
};

struct BackgroundSettings {
    BackgroundType backgroundType = BackgroundType::wallpaper;
    std::string selectedWallpaper = "macos-1"; // a BuiltInWallpaper id
    // The preset picked last; its colours stand in when customGradientColors holds fewer
    // than two readable colours.
    GradientPreset gradientPreset = GradientPreset::sunset;
    std::vector<std::string> customGradientColors{"#FF6B6B", "#4ECDC4"}; // left to right
    std::string solidColor = "#1a1a2e";
    std::optional<std::string> customImagePath; // used when backgroundType is image
    double blur = 0.0;
    double padding = 0.0; // percent of half the output width
    double cornerRadius = 0.0;
    ShadowSettings shadow;

    static BackgroundSettings fromJson(const Json& value); // throws FormatError
    Json toJson() const;
    bool operator==(const BackgroundSettings&) const = default;
};

} // namespace tavren
