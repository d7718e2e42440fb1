#pragma once
// Real input for integration tests: xdotool drives the X server's test extension, so the
// events travel the same road as those of a keyboard and a mouse.

#include <QStringList>

#include <functional>

namespace tavren::test {

// Runs `xdotool arguments...` to its end, with the event loop running; false (with a test
// failure) when it fails.
bool xdotool(const QStringList& arguments);

// Runs the event loop until `done` holds or `timeoutMs` have passed; returns done().
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 3000);

// Runs the event loop for `milliseconds`.
void runEventLoopFor(int milliseconds);

} // namespace tavren::test
