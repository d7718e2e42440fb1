#pragma once
// One pointer or key event as the input layer hands it to its listeners. Key codes and
// modifier flags are in the form the pointer, key and shortcut formats store (the virtual
// key codes and flag bits of the other platform those formats come from), translated once
// from X11 by the input layer.

#include <cstdint>
#include <optional>
#include <string>

namespace tavren {

// Numbered as the formats' diagnostics count event types.
enum class InputEventType : int {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    keyDown = 10,
    scrollWheel = 22,
};

using InputEventMask = std::uint64_t;

constexpr InputEventMask inputEventBit(InputEventType type)
{
    return InputEventMask{1} << static_cast<int>(type);
}

// Every pointer event type.
inline constexpr InputEventMask pointerEventMask = inputEventBit(InputEventType::leftMouseDown)
    | inputEventBit(InputEventType::leftMouseUp) | inputEventBit(InputEventType::rightMouseDown)
    | inputEventBit(InputEventType::rightMouseUp) | inputEventBit(InputEventType::mouseMoved)
    | inputEventBit(InputEventType::leftMouseDragged) | inputEventBit(InputEventType::rightMouseDragged)
    | inputEventBit(InputEventType::scrollWheel);

// Modifier flag bits of InputEvent::flags.
namespace ModifierFlag {
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t function = 0x800000;
} // namespace ModifierFlag

struct InputEvent {
    InputEventType type = InputEventType::mouseMoved;
    // Pointer location in global display points: the root window's space, origin at its
    // top-left corner, y down. Set on pointer events only.
    double x = 0;
    double y = 0;
    // Wheel steps of a scrollWheel event: y > 0 away from the user (up), x > 0 to the left.
    double scrollDeltaX = 0;
    double scrollDeltaY = 0;
    // Key events only.
    std::uint16_t keyCode = 0;
    bool isAutorepeat = false;
    std::optional<std::string> charactersIgnoringModifiers;
    // ModifierFlag bits held when the event happened (all event types).
    std::uint64_t flags = 0;

    bool operator==(const InputEvent&) const = default;
};

} // namespace tavren
