/*
 * Converts the five settings records to and from JSON, each through a table that pairs a document
 * key with a member pointer. fromJson and toJson of a record hand the same table to readRecord and
 * writeRecord, so both directions agree on the keys. A member left out of its table is not carried
 * by these functions, and a renamed key no longer matches documents stored under the old one. The
 * header's fields() lists the same pairs, so a change to one list belongs in the other too.
 */
#include "models/EditorSettings.h"

#include "models/RecordFields.h"

namespace tavren {
namespace {

// Declaration order, which is also the order of writing.
constexpr std::tuple cursorFields{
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

// customPositionX and customPositionY are separate entries and nothing here ties them together, so
// a record can hold just one of them.
constexpr std::tuple cameraFields{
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

constexpr std::tuple animationFields{
    Field{"screenAnimationStyle", &AnimationSettings::screenAnimationStyle},
    Field{"cursorAnimationStyle", &AnimationSettings::cursorAnimationStyle},
};

// isEnabled stands apart from the level and the duration, so switching zoom off does not by itself
// lose either value.
constexpr std::tuple zoomFields{
    Field{"zoomLevel", &ZoomSettings::zoomLevel},
    Field{"animationDuration", &ZoomSettings::animationDuration},
    Field{"isEnabled", &ZoomSettings::isEnabled},
};

// The two switches are independent entries: showSingleKeys can be true in a record whose
// showShortcuts is false.
constexpr std::tuple keyboardFields{
    Field{"showShortcuts", &KeyboardSettings::showShortcuts},
    Field{"showSingleKeys", &KeyboardSettings::showSingleKeys},
    Field{"labelScale", &KeyboardSettings::labelScale},
};

} // namespace

// The name passed here, as in the four readers below, equals the key under which editFields lists
// this record.
CursorSettings CursorSettings::fromJson(const Json& value) { return readRecord(value, "cursorSettings", cursorFields); }
Json CursorSettings::toJson() const { return writeRecord(*this, cursorFields); }

CameraSettings CameraSettings::fromJson(const Json& value) { return readRecord(value, "cameraSettings", cameraFields); }
Json CameraSettings::toJson() const { return writeRecord(*this, cameraFields); }

AnimationSettings AnimationSettings::fromJson(const Json& value)
{
    return readRecord(value, "animationSettings", animationFields);
}
Json AnimationSettings::toJson() const { return writeRecord(*this, animationFields); }

ZoomSettings ZoomSettings::fromJson(const Json& value) { return readRecord(value, "zoomSettings", zoomFields); }
Json ZoomSettings::toJson() const { return writeRecord(*this, zoomFields); }

KeyboardSettings KeyboardSettings::fromJson(const Json& value)
{
    return readRecord(value, "keyboardSettings", keyboardFields);
}
Json KeyboardSettings::toJson() const { return writeRecord(*this, keyboardFields); }

} // namespace tavren
