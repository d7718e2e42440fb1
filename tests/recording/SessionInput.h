#pragma once
// The session's own pointer and key input for a whole-road test, built as the application
// builds them (an X input connection, the pointer's shape from the cursor theme).

#include "capture/KeyboardTracker.h"
#include "capture/MouseTracker.h"

#include <memory>

namespace tavren::test {

class SessionInput {
public:
    explicit SessionInput(PreferencesStore& preferences);
    ~SessionInput();

    InputEventSource& input();
    MouseTracker& mouseTracker();
    KeyboardTracker& keyboardTracker();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace tavren::test
