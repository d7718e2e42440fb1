#pragma once
// Runs the main thread's event loop until `done` holds or `limit` passes, for tests that
// wait for notices posted to the main thread.

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace tavren::test {

template <typename Predicate>
bool spinUntil(Predicate done, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

} // namespace tavren::test
