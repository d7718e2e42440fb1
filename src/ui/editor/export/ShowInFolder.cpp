/*
 * Asks the desktop's file manager over the D-Bus session bus to show a file, and opens the file's
 * folder through QDesktopServices when the bus is not connected or the call fails.
 */
#include "ui/editor/export/ShowInFolder.h"

#include "platform/Logger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>

namespace tavren {
namespace {

constexpr Logger logger("ShowInFolder");

// The fallback names only the folder, so the file itself is not pointed out: for /tmp/out/a.gif it
// opens /tmp/out. A failure is logged and not reported to the caller.
void openFolder(const std::filesystem::path& file)
{
    const QString folder = QString::fromStdString(file.parent_path().string());
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        logger.warning("Nothing opens " + folder.toStdString());
    }
}

} // namespace

void showInFolder(const std::filesystem::path& file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(file);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString()} << QString();
    // Asked without waiting: a file manager that starts slowly must not hold the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The reply arrives after showInFolder has returned, so the lambda keeps its own copy of the
    // path.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, file] {
        if (watcher->isError()) {
            logger.info("No file manager shows items (" + watcher->error().message().toStdString() +
                        "); opening the folder");
            openFolder(file);
        }
        // Deleted later, on success and error alike, because the watcher is still emitting this
        // signal.
        watcher->deleteLater();
    });
}

} // namespace tavren
