#include "support/XdoTool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace tavren::test {

bool xdotool(const QStringList& arguments)
{
    // A search walks the window tree, and a window that closes meanwhile fails it with
    // BadWindow: the search is made again, as it did nothing yet.
    const bool search = !arguments.isEmpty() && arguments.front() == "search";
    // A lone move to a place waits (--sync) until the pointer has left where it was. On a
    // machine at a load of about 28 such a wait once never ended, for a reason not found:
    // a move that hangs is made again, as making it twice does no harm.
    const bool move = arguments.size() <= 4 && !arguments.isEmpty() && arguments.front() == "mousemove";
    for (int attempt = 1;; ++attempt) {
        QProcess process;
        process.start("xdotool", arguments);
        // The event loop runs meanwhile, so listeners hear the input as it happens.
        const bool finished = waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000);
        if (!finished) {
            process.kill();
            process.waitForFinished();
            if (move && attempt < 3) {
                continue;
            }
        }
        const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        const std::string error = process.readAllStandardError().toStdString();
        if (!ok && search && attempt < 3 && error.find("BadWindow") != std::string::npos) {
            continue;
        }
        EXPECT_TRUE(ok) << "xdotool " << arguments.join(' ').toStdString() << ": " << error;
        return ok;
    }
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
