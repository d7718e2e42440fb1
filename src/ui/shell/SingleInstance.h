#pragma once
// One running Tavren per user session: the first process listens on a local socket of
// the session; a later launch hands its arguments (a project folder to open, or nothing,
// which means "reopen") to it and exits. The socket lives in the session's runtime
// folder and is named after the configuration folder and the display, so one user's
// separate sessions do not meet.

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace tavren {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this session.
    static QString socketPath();

    // Hands `arguments` to the running instance, paths made absolute against this
    // process's working folder; true once it has taken them, false when
    // no instance answers. Blocks for at most `timeoutMs` (called before any window exists).
    static bool handOver(const QStringList& arguments, int timeoutMs = 5000);

    // Becomes the session's instance; false when the socket cannot be taken.
    bool listen();

signals:
    // A later launch handed over its arguments (empty: reopen).
    void handedOver(const QStringList& arguments);

private:
    QLocalServer* server_ = nullptr;
};

} // namespace tavren
