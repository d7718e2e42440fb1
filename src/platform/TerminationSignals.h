#pragma once
// SIGTERM and SIGINT as a Qt signal on the main thread. The handler only writes one byte
// into a pipe (the one thing a signal handler may safely do); the event loop reads it and
// announces the request, so quitting runs the application's ordinary quit path.
// One instance per process; create it on the main thread after the application object.

#include <QObject>

class QSocketNotifier;

namespace tavren {

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    // SIGTERM or SIGINT arrived; `number` is the signal.
    void terminationRequested(int number);

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tavren
