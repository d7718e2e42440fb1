#pragma once
// The main thread runs the Qt event loop; state objects are touched only there. Other
// threads hand work to it with postToMain and never wait for it, so the main thread can
// never be part of a deadlock with a capture or writer thread.

#include <functional>

namespace tavren {

// Queues `task` to run on the main thread's event loop, after the tasks already queued.
// Safe from any thread. Without a QCoreApplication the task is dropped.
void postToMain(std::function<void()> task);

bool isMainThread();

} // namespace tavren
