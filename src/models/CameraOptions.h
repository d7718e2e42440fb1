#pragma once
// Where the camera overlay sits and what proportions its box has.

#include "platform/EnumText.h"

#include <QSizeF>

namespace tavren {

// `custom` marks a place set by dragging; the overlay uses the settings' custom
// coordinates whenever both are present.
enum class CameraPosition { topLeft, topRight, bottomLeft, bottomRight, custom };

template <>
struct EnumCases<CameraPosition> {
    static constexpr std::array cases{
        EnumCase<CameraPosition>{CameraPosition::topLeft, "Top Left"},
        EnumCase<CameraPosition>{CameraPosition::topRight, "Top Right"},
        EnumCase<CameraPosition>{CameraPosition::bottomLeft, "Bottom Left"},
        EnumCase<CameraPosition>{CameraPosition::bottomRight, "Bottom Right"},
        EnumCase<CameraPosition>{CameraPosition::custom, "Custom"},
    };
};

enum class CameraShape { square, horizontal, vertical, original };

template <>
struct EnumCases<CameraShape> {
    static constexpr std::array cases{
        EnumCase<CameraShape>{CameraShape::square, "Square"},
        EnumCase<CameraShape>{CameraShape::horizontal, "Horizontal"},
        EnumCase<CameraShape>{CameraShape::vertical, "Vertical"},
        EnumCase<CameraShape>{CameraShape::original, "Original"},
    };
};

// Width : height of the overlay box; `original` uses the same 16 : 9 box as `horizontal`.
QSizeF cameraShapeProportions(CameraShape shape);

} // namespace tavren
