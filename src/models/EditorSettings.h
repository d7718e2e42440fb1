#pragma once
// The editor's choices for the redrawn pointer, the camera overlay, the animation
// styles, the zoom and the shortcut labels. Plain values: a record made without
// arguments holds the defaults, every document key equals the field name, and the
// records neither check nor clamp what a document holds (the panels' slider ranges
// are no limits of the records). Each names its fields in `fields()`, in declaration
// order, which is also the order of writing; the document reads and writes them by it.

#include "models/AnimationStyles.h"
#include "models/CameraOptions.h"
#include "models/CursorOptions.h"
#include "models/RecordFields.h"

#include <optional>
#include <string>
#include <tuple>

namespace tavren {

struct CursorSettings {
    double size = 1.0;
    double rotation = 0.0; // degrees, added to the sway angle
    CursorStyle cursorStyle = CursorStyle::cursor1;
    bool isVisible = true; // false hides the pointer and its click effects
    ClickEffectStyle clickEffect = ClickEffectStyle::circle;
    bool hideWhenNotMoving = false;
    double hideDelay = 2.0; // seconds without movement before the pointer hides
    double stopBeforeEnd = 0.0; // seconds before the kept end at which the pointer freezes
    ClickSound clickSound = ClickSound::none;
    double clickSoundVolume = 0.25;
    std::string clickEffectColor = "#FFFF00";
    double clickEffectSize = 1.0;
    double clickEffectOpacity = 1.0;
    double clickEffectDuration = 0.4; // seconds
    bool cursorSway = false;
    bool clickBounce = false;

    static constexpr auto fields()
    {
        return std::tuple{
            Field{"size", &CursorSettings::size},
            Field{"rotation", &CursorSettings::rotation},
            Field{"cursorStyle", &CursorSettings::cursorStyle},
            Field{"isVisible", &CursorSettings::isVisible},
            Field{"clickEffect", &CursorSettings::clickEffect},
            Field{"hideWhenNotMoving", &CursorSettings::hideWhenNotMoving},
            Field{"hideDelay", &CursorSettings::hideDelay},
            Field{"stopBeforeEnd", &CursorSettings::stopBeforeEnd},
            Field{"clickSound", &CursorSettings::clickSound},
            Field{"clickSoundVolume", &CursorSettings::clickSoundVolume},
            Field{"clickEffectColor", &CursorSettings::clickEffectColor},
            Field{"clickEffectSize", &CursorSettings::clickEffectSize},
            Field{"clickEffectOpacity", &CursorSettings::clickEffectOpacity},
            Field{"clickEffectDuration", &CursorSettings::clickEffectDuration},
            Field{"cursorSway", &CursorSettings::cursorSway},
            Field{"clickBounce", &CursorSettings::clickBounce},
        };
    }
    bool operator==(const CursorSettings&) const = default;
};

struct CameraSettings {
    CameraPosition position = CameraPosition::bottomRight;
    double size = 300.0; // long side, in points of a 1280-point-wide output
    double roundness = 35.0; // corner radius in the same points
    CameraShape shape = CameraShape::original;
    bool mirrorHorizontally = false;
    bool isHidden = false;
    // 0...1 between the margins; used only when both are present.
    std::optional<double> customPositionX;
    std::optional<double> customPositionY;
    double cropZoom = 1.0;
    double cropFocusX = 0.5;
    double cropFocusY = 0.5;
    bool followsFace = false;

    static constexpr auto fields()
    {
        return std::tuple{
            Field{"position", &CameraSettings::position},
            Field{"size", &CameraSettings::size},
            Field{"roundness", &CameraSettings::roundness},
            Field{"shape", &CameraSettings::shape},
            Field{"mirrorHorizontally", &CameraSettings::mirrorHorizontally},
            Field{"isHidden", &CameraSettings::isHidden},
            Field{"customPositionX", &CameraSettings::customPositionX},
            Field{"customPositionY", &CameraSettings::customPositionY},
            Field{"cropZoom", &CameraSettings::cropZoom},
            Field{"cropFocusX", &CameraSettings::cropFocusX},
            Field{"cropFocusY", &CameraSettings::cropFocusY},
            Field{"followsFace", &CameraSettings::followsFace},
        };
    }
    bool operator==(const CameraSettings&) const = default;
};

struct AnimationSettings {
    ScreenAnimationStyle screenAnimationStyle = ScreenAnimationStyle::focused;
    CursorAnimationStyle cursorAnimationStyle = CursorAnimationStyle::smooth;

    static constexpr auto fields()
    {
        return std::tuple{
            Field{"screenAnimationStyle", &AnimationSettings::screenAnimationStyle},
            Field{"cursorAnimationStyle", &AnimationSettings::cursorAnimationStyle},
        };
    }
    bool operator==(const AnimationSettings&) const = default;
};

struct ZoomSettings {
    double zoomLevel = 2.0; // every zoom frame carries its own level
    double animationDuration = 0.3; // seconds of easing into and out of a zoom frame
    bool isEnabled = true; // false: no zoom anywhere, in preview and export

    static constexpr auto fields()
    {
        return std::tuple{
            Field{"zoomLevel", &ZoomSettings::zoomLevel},
            Field{"animationDuration", &ZoomSettings::animationDuration},
            Field{"isEnabled", &ZoomSettings::isEnabled},
        };
    }
    bool operator==(const ZoomSettings&) const = default;
};

struct KeyboardSettings {
    bool showShortcuts = false;
    bool showSingleKeys = false; // also keys pressed without a modifier
    double labelScale = 1.0;

    static constexpr auto fields()
    {
        return std::tuple{
            Field{"showShortcuts", &KeyboardSettings::showShortcuts},
            Field{"showSingleKeys", &KeyboardSettings::showSingleKeys},
            Field{"labelScale", &KeyboardSettings::labelScale},
        };
    }
    bool operator==(const KeyboardSettings&) const = default;
};

} // namespace tavren
