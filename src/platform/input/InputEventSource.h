#pragma once
// The session-wide stream of pointer and key events, heard without ever grabbing or
// changing them. Listeners install a tap for the event types they want; the tap's callback
// runs on the main thread, between other main-thread work, until the tap is destroyed.

#include "platform/Geometry.h"
#include "platform/input/InputEvent.h"

#include <functional>
#include <memory>
#include <optional>

namespace tavren {

// Delivery stops when the tap is destroyed (also from inside its own callback).
class InputTap {
public:
    virtual ~InputTap() = default;
};

class InputEventSource {
public:
    using Callback = std::function<void(const InputEvent&)>;

    virtual ~InputEventSource() = default;

    // A listen-only tap for the event types in `mask`, or null when the session's input
    // cannot be listened to (no display or no usable input extension).
    virtual std::unique_ptr<InputTap> createTap(InputEventMask mask, Callback callback) = 0;

    // Where the pointer is now, in global display points; none when it cannot be asked.
    virtual std::optional<Point> pointerLocation() = 0;

    // The key code that this source's events give the key the windowing system numbers
    // `nativeKey` (an X key code), so that a key press a window receives can be stored in
    // the form the taps report; none for modifier keys and when the source cannot tell.
    virtual std::optional<std::uint16_t> keyCodeForNativeKey(std::uint32_t nativeKey)
    {
        (void)nativeKey;
        return std::nullopt;
    }
};

} // namespace tavren
