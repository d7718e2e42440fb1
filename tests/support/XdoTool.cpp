#include "support/XdoTool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace tavren::test {

bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start("xdotool", arguments);
    // The event loop runs meanwhile, so listeners hear the input as it happens.
    const bool finished = waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000);
    const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    EXPECT_TRUE(ok) << "xdotool " << arguments.join(' ').toStdString() << ": "
                    << process.readAllStandardError().toStdString();
    return ok;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void runEventLoopFor(int milliseconds)
{
    waitUntil([] { return false; }, milliseconds);
}

} // namespace tavren::test
