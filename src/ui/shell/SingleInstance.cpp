/*
 * Both ends of the hand-over between launches, meeting at the path socketPath() derives from the
 * environment. handOver() is the client: it sends its arguments as one line of JSON and waits for
 * a line saying "ok". listen() is the server: it takes the socket, and from then on its handlers
 * read such lines, answer them and emit handedOver(). The client blocks without an event loop,
 * while the server depends on one.
 */
#include "ui/shell/SingleInstance.h"

#include "platform/DebugLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace tavren {

namespace {
// A hand-over is one line of JSON (an array of texts); the answer is "ok".
constexpr qint64 maxMessageBytes = 64 * 1024;
} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance() = default;

// Both processes must compute the same path, so it depends only on the environment. The hash turns
// a text like "/home/user/.config|:0" into 16 hex digits, which keeps the name free of slashes and
// short enough for the length limit of socket paths.
QString SingleInstance::socketPath()
{
    const QString session = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '|'
                            + qEnvironmentVariable("DISPLAY");
    const QString key = QString::fromLatin1(QCryptographicHash::hash(session.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder + "/tavren-" + key + ".socket";
}

bool SingleInstance::handOver(const QStringList& arguments, int timeoutMs)
{
    // The running instance has a working folder of its own: a path typed relative to
    // this launch's folder only means something here.
    QStringList handed;
    for (const QString& argument : arguments) {
        // Options pass unchanged, and so do absolute paths. "Demo.tavren" typed in /home/user/work
        // becomes /home/user/work/Demo.tavren.
        handed << (argument.startsWith("--") ? argument : QDir::current().absoluteFilePath(argument));
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    // Compact JSON holds no raw line break, as those inside texts are escaped, so the appended one
    // marks the end of the message.
    QByteArray message = QJsonDocument(QJsonArray::fromStringList(handed)).toJson(QJsonDocument::Compact);
    message.append('\n');
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    // The answer may arrive in pieces, so wait until a whole line is there.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            return false;
        }
    }
    return socket.readLine().trimmed() == "ok";
}

bool SingleInstance::listen()
{
    server_ = new QLocalServer(this);
    // Must be set before listen(), which creates the socket with these permissions.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = socketPath();
    if (!server_->listen(path)) {
        // A socket left behind by an instance that ended without cleaning up: nobody
        // answers on it, so it can be taken over.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(1000)) {
            return false;
        }
        QLocalServer::removeServer(path);
        if (!server_->listen(path)) {
            debugLog("[SingleInstance] Cannot listen on " + path.toStdString() + ": " + server_->errorString().toStdString());
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so take them until none is left.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Limits what is buffered for an unfinished line: 65536 bytes still pass, one more
                // drops the connection.
                if (socket->bytesAvailable() > maxMessageBytes) {
                    socket->abort();
                    return;
                }
                // The partial line stays in the socket's buffer, and the next readyRead looks
                // again.
                if (!socket->canReadLine()) {
                    return;
                }
                // A line that is no JSON array yields an empty list, which listeners see as a
                // plain reopen.
                const auto document = QJsonDocument::fromJson(socket->readLine());
                QStringList arguments;
                for (const auto& value : document.array()) {
                    if (value.isString()) {
                        arguments << value.toString();
                    }
                }
                // Answered before the signal is emitted, so the later launch does not wait for
                // whatever the listeners do.
                socket->write("ok\n");
                socket->flush();
                debugLog("[SingleInstance] A later launch handed over " + std::to_string(arguments.size()) + " arguments");
                emit handedOver(arguments);
            });
        }
    });
    return true;
}

} // namespace tavren
