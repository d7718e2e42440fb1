/*
 * Hands work to the thread that owns the QCoreApplication through a queued call, so a task never
 * runs inside postToMain, even when posted from that thread.
 */
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace tavren {

void postToMain(std::function<void()> task)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    QMetaObject::invokeMethod(app, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

bool isMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace tavren
