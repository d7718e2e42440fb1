#pragma once
// The session's pointer and key events from XInput2 raw events, heard on a connection of
// its own and read on the main thread whenever that connection's socket has data. Raw
// events reach every listener whatever window has the focus or holds a grab, and selecting
// them neither grabs nor swallows anything. Raw events carry no screen position, so the
// pointer is asked for where it is when an event is handled; the modifiers come from the
// keyboard state the server announces.

#include "platform/input/InputEventSource.h"
#include "platform/x11/KeyTranslator.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XkbHandles.h"

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>

class QSocketNotifier;

namespace tavren {

class X11InputSource final : public InputEventSource {
public:
    X11InputSource();
    ~X11InputSource() override;
    X11InputSource(const X11InputSource&) = delete;
    X11InputSource& operator=(const X11InputSource&) = delete;

    std::unique_ptr<InputTap> createTap(InputEventMask mask, Callback callback) override;
    std::optional<Point> pointerLocation() override;
    std::optional<std::uint16_t> keyCodeForNativeKey(std::uint32_t nativeKey) override;

    // True when the display answers and its input extensions can be listened to.
    bool isUsable();

private:
    class Tap;
    struct Listener {
        InputEventMask mask;
        std::shared_ptr<const Callback> callback;
    };
    struct PointerState {
        Point location;
        std::uint16_t buttons = 0;
    };

    bool connect();
    void disconnect();
    bool setUpKeyboard();
    void loadKeymap();
    void removeTap(std::uint64_t id);
    void updateSelection();
    void scheduleRead();
    void readEvents();
    void handleEvent(const xcb_generic_event_t* event);
    void handleInputEvent(std::uint16_t type, const xcb_generic_event_t* event);
    void handleKeyboardEvent(const xcb_generic_event_t* event);
    void handleButton(std::uint32_t button, bool pressed);
    void handleMotion();
    std::optional<PointerState> queryPointer();
    const std::optional<PointerState>& pointerForThisRead();
    InputEvent pointerEvent(InputEventType type, const PointerState& pointer) const;
    std::uint64_t modifierFlags() const;
    void dispatch(const InputEvent& event);

    XcbConnection connection_;
    xcb_window_t root_ = 0;
    std::uint8_t inputOpcode_ = 0;
    std::uint8_t keyboardEventBase_ = 0;
    std::int32_t keyboardDevice_ = -1;
    XkbContext xkbContext_;
    XkbKeymap keymap_;
    XkbState keyboardState_;
    std::unique_ptr<KeyTranslator> translator_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool readScheduled_ = false;
    bool reading_ = false;

    std::map<std::uint64_t, Listener> listeners_;
    std::uint64_t nextTapId_ = 1;
    std::uint32_t selectedMask_ = 0;

    std::bitset<256> keysDown_;
    std::uint16_t buttonsDown_ = 0;
    std::optional<PointerState> pointerThisRead_;
    bool pointerAskedThisRead_ = false;
    std::optional<Point> lastMoveLocation_;
};

} // namespace tavren
