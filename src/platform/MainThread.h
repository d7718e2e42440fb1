#pragma once
// The main thread runs the Qt event loop; state objects are touched only there. Other
// threads hand work to it with postToMain and never wait for it, so the main thread can
// never be part of a deadlock with a capture or writer thread.

#include <QPointer>

#include <functional>
#include <type_traits>

namespace tavren {

// Queues `task` to run on the main thread's event loop, after the tasks already queued.
// Safe from any thread. Without a QCoreApplication the task is dropped.
void postToMain(std::function<void()> task);

bool isMainThread();

// Queues `task` for the main thread, to run with `receiver` only if it still exists then:
// the one way a thread, a callback or a deferred step hands work back to an object that
// may be gone by its turn. Receivers are QObjects destroyed on the main thread. A thread
// that may outlive the receiver holds the QPointer, made on the main thread, and posts
// with it; code on the main thread may pass the object itself.
template <typename Receiver>
void postTo(QPointer<Receiver> receiver, std::type_identity_t<std::function<void(Receiver&)>> task)
{
    postToMain([receiver = std::move(receiver), task = std::move(task)] {
        if (receiver) {
            task(*receiver);
        }
    });
}

template <typename Receiver>
void postTo(Receiver* receiver, std::type_identity_t<std::function<void(Receiver&)>> task)
{
    postTo(QPointer<Receiver>(receiver), std::move(task));
}

} // namespace tavren
