// Tavren: one process per user session that lives on with no window open. A later launch
// hands its arguments to the running one and ends.
#include "app/RealServices.h"
#include "app/WindowCoordinators.h"

#include "export/ExportService.h"
#include "export/ExportWorkFolder.h"
#include "platform/LoginItem.h"
#include "platform/StandardFolders.h"
#include "platform/TerminationSignals.h"
#include "ui/kit/Dialogs.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"
#include "ui/shell/SingleInstance.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

// Declared first in main() so that it goes last: an export whose window has closed may still
// be tearing down its encoder on its own thread, and the process must not unload the
// libraries under it.
struct ExportRoadsEndFirst {
    ExportRoadsEndFirst() = default;
    ExportRoadsEndFirst(const ExportRoadsEndFirst&) = delete;
    ExportRoadsEndFirst& operator=(const ExportRoadsEndFirst&) = delete;
    ~ExportRoadsEndFirst() { tavren::ExportService::waitForEveryRoad(std::chrono::seconds(10)); }
};

} // namespace

int main(int argc, char** argv)
{
    using namespace tavren;
    const ExportRoadsEndFirst exportRoads;
    // The window class of every window follows this name; the screen capture leaves
    // windows of this class out of recordings.
    QApplication::setApplicationName("Tavren");
    QApplication::setDesktopFileName("tavren");
    QApplication application(argc, argv);

    QStringList arguments = application.arguments().mid(1);
    // An autostart launch says so, so that it starts quietly.
    const bool launchedAtLogin = arguments.removeAll(QString::fromUtf8(loginLaunchArgument.data(), qsizetype(loginLaunchArgument.size()))) > 0;
    if (SingleInstance::handOver(arguments)) {
        return 0;
    }
    SingleInstance instance;
    if (!instance.listen()) {
        // Another launch took the socket meanwhile.
        if (SingleInstance::handOver(arguments)) {
            return 0;
        }
        std::fprintf(stderr, "Tavren: cannot take the session's instance socket %s\n",
                     qPrintable(SingleInstance::socketPath()));
        return 1;
    }

    // What exports of an earlier run that died left unfinished; exports running in another
    // session's instance keep theirs.
    ExportWorkFolder::removeAbandoned(temporaryFolder());

    application.setQuitOnLastWindowClosed(false);
    theme::applyToApplication(application);
    application.setWindowIcon(icons::applicationIcon());

    RealServices services;
    Dialogs dialogs;
    AutostartLoginItem loginItem(AutostartLoginItem::defaultEntryFile(), QCoreApplication::applicationFilePath().toStdString());
    WindowCoordinators windows(services, dialogs, loginItem);
    AppDelegate& delegate = windows.shell();

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &delegate,
                     &AppDelegate::requestTermination);
    // The session manager ends the session.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &delegate, &AppDelegate::requestQuit);
    QObject::connect(&instance, &SingleInstance::handedOver, &delegate, &AppDelegate::handleHandOver);

    QTimer::singleShot(0, &delegate, [&] {
        delegate.applicationDidFinishLaunching(launchedAtLogin);
        if (!arguments.isEmpty()) {
            delegate.handleHandOver(arguments);
        }
    });
    return application.exec();
}
