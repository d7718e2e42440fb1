// Kept apart from the tests that use it: the pointer's shape source and the renderer's
// artwork each have a record of their own named CursorImage.
#include "SessionInput.h"

#include "capture/CurrentCursorShape.h"
#include "models/CursorTypeDetector.h"
#include "platform/x11/ThemeCursors.h"
#include "platform/x11/X11CursorShapeSource.h"
#include "platform/x11/X11InputSource.h"

namespace tavren::test {

struct SessionInput::Parts {
    X11InputSource input;
    X11CursorShapeSource cursorSource;
    CurrentCursorShape cursorShape{
        cursorSource, std::make_shared<const CursorTypeDetector>(
                          std::make_shared<const ThemeSystemCursors>(ThemeSystemCursors::fromEnvironment()))};
    MouseTracker mouseTracker{input, [this] { return cursorShape.detect(); }};
    KeyboardTracker keyboardTracker;

    explicit Parts(PreferencesStore& preferences) : keyboardTracker(input, preferences) {}
};

SessionInput::SessionInput(PreferencesStore& preferences) : parts_(std::make_unique<Parts>(preferences)) {}

SessionInput::~SessionInput() = default;

InputEventSource& SessionInput::input()
{
    return parts_->input;
}

MouseTracker& SessionInput::mouseTracker()
{
    return parts_->mouseTracker;
}

KeyboardTracker& SessionInput::keyboardTracker()
{
    return parts_->keyboardTracker;
}

} // namespace tavren::test
