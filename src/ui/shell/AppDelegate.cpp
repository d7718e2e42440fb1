/*
 * Runs the shell from launch to normal use: it makes the menus and tray item, checks permissions,
 * and then shows either the control bar, the permissions window or nothing. Permission checks
 * report through callbacks, and their results go to the onboarding functions, whose answer picks
 * the next step. Menu commands, tray items and window actions arrive at run(), which passes them
 * to the recording flow, the editor or a window kept here. Whether a recording is busy is read
 * from the flow on each question. The launch has to come before anything that uses the menus,
 * because they are made there.
 */
#include "ui/shell/AppDelegate.h"

#include "capture/GlobalShortcutManager.h"
#include "capture/PermissionsManager.h"
#include "models/AnalyticsService.h"
#include "models/AppState.h"
#include "platform/AnalyticsClient.h"
#include "platform/DebugLog.h"
#include "platform/MainTask.h"
#include "platform/Workspace.h"
#include "recording/RecordingManager.h"
#include "ui/kit/Dialogs.h"
#include "ui/editor/EditorWindow.h"
#include "ui/editor/EditorWindowController.h"
#include "ui/kit/FloatingPanel.h"
#include "ui/shell/Onboarding.h"
#include "ui/shell/PermissionsWindow.h"
#include "ui/shell/RecordingFlow.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/shell/ShellMenus.h"
#include "ui/shell/ShellNotices.h"
#include "ui/shell/WhatsNewWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace tavren {

namespace {

// Set when the launch begins and cleared by the destructor, so shared() gives null outside that
// span.
AppDelegate* sharedDelegate = nullptr;

constexpr QSize controlBarSize(580, 66);

// Raising changes only the stacking order; activateWindow() is what asks for the keyboard focus. A
// null window is ignored.
void activateApplication(QWidget* window)
{
    if (window) {
        window->raise();
        window->activateWindow();
    }
}

} // namespace

// Services holds references, so the copy kept here still points at the caller's objects. They must
// outlive the delegate.
AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent)
    , services_(services)
{
}

AppDelegate::~AppDelegate()
{
    // Only the registered delegate clears the pointer, so destroying another instance leaves
    // shared() as it is.
    if (sharedDelegate == this) {
        sharedDelegate = nullptr;
    }
    // These windows are made without a parent, so nothing else deletes them. A permissions window
    // already handed to deleteLater() has had its pointer nulled by completeOnboarding() and isn't
    // deleted twice; deleting null does nothing.
    delete permissionsWindow_;
    delete settingsWindow_;
    delete whatsNewWindow_;
}

AppDelegate* AppDelegate::shared()
{
    return sharedDelegate;
}

void AppDelegate::applicationDidFinishLaunching(bool launchedAtLogin)
{
    // Comes first so that code called by the later launch steps can already reach the delegate
    // through shared().
    sharedDelegate = this;
    // Stored before the permission check, whose callback reads it to choose the launch step.
    wasLaunchedAtLogin_ = launchedAtLogin;
    services_.analytics.configure(std::string(analyticsApplicationID()));
    services_.analytics.signal(AnalyticsEvent::appLaunched, {});
    // Permissions can be changed in the desktop's settings while the application is in the
    // background, so each return to it checks them again. The other states, such as hidden or
    // suspended, do nothing here.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            debugLog("[AppDelegate] Active again: the permissions are read anew");
            applicationDidBecomeActive();
        } else if (state == Qt::ApplicationInactive) {
            debugLog("[AppDelegate] No longer active");
        }
    });
    // The menus get two callbacks: one carries out a chosen command, the other supplies the
    // current state. The delegate is their QObject parent and deletes them, which is why the
    // destructor doesn't name them. setupControlBar() dereferences menus_, so this must stay ahead
    // of it.
    menus_ = new ShellMenus([this](MenuCommand command) { run(command); }, [this] { return menuContext(); }, this);
    menus_->showStatusItem();
    // The device menus' access items ask as the permissions window's Grant buttons do.
    connect(&services_.flow, &RecordingFlow::deviceAccessRequested, this, &AppDelegate::grantPermission);
    // Trays that never announce their menu's opening still show the items of the moment.
    connect(&services_.flow, &RecordingFlow::activityChanged, menus_, &ShellMenus::refresh);
    setupControlBar();
    checkPermissionsAtLaunch();
}

// --- onboarding ----------------------------------------------------------------------

void AppDelegate::checkPermissionsAtLaunch()
{
    // The decision waits in the callback because the permission state counts only once the check
    // has finished. The step is worked out from screen recording access, whether the editor is
    // visible and whether the start came from login.
    services_.permissions.checkAllPermissions([this] {
        const auto step = onboarding::launchStep({services_.appState.hasScreenRecordingPermission(),
                                                  services_.appState.isEditorVisible(), wasLaunchedAtLogin_});
        debugLog("[AppDelegate] Launch permission check done");
        switch (step) {
        case onboarding::LaunchStep::completeShowingControlBar:
            completeOnboarding(true);
            break;
        case onboarding::LaunchStep::completeSilently:
            completeOnboarding(false);
            break;
        case onboarding::LaunchStep::showPermissionsWindow:
            showPermissionsWindow();
            break;
        }
    });
}

// Reached from the launch check, a return to the application, and the permissions window's
// Continue and close. It may run more than once: the window part is skipped when no window is
// left, and the shortcuts are simply set up again.
void AppDelegate::completeOnboarding(bool showBar)
{
    services_.appState.setHasCompletedOnboarding(true);
    if (permissionsWindow_) {
        permissionsWindow_->closeForGood();
        // The call can come from a signal of this very window, so deleting it at once would
        // destroy an object still running its own code. The pointer is nulled straight away so
        // that a later showPermissionsWindow() builds a new window instead of using the dying one.
        permissionsWindow_->deleteLater();
        permissionsWindow_ = nullptr;
    }
    if (showBar) {
        showControlBar();
    }
    // Queued, so registration starts from the event loop after the current callback has returned.
    // Qt drops the call if the delegate is destroyed first.
    QMetaObject::invokeMethod(this, [this] { registerGlobalShortcuts(); }, Qt::QueuedConnection);
}

void AppDelegate::registerGlobalShortcuts()
{
    // The callback is stored in the shortcut manager, which can outlive the delegate, hence the
    // guarded pointer. A trigger is posted to qApp, so the flow handles it on the main thread and
    // outside the manager's own call; the pointer is tested only there, when it is about to be
    // used. Registering again replaces the earlier callback.
    QPointer<AppDelegate> self(this);
    services_.shortcuts.onShortcutTriggered = [self](ShortcutAction action) {
        QMetaObject::invokeMethod(qApp, [self, action] {
            if (self) {
                self->services_.flow.handleShortcut(action);
            }
        }, Qt::QueuedConnection);
    };
    services_.shortcuts.startListening();
}

void AppDelegate::applicationDidBecomeActive()
{
    // The step is chosen after the refresh, so it sees the permissions as they are now. Visibility
    // counts as false when there is no permissions window.
    refreshPermissions([this] {
        const AppState& state = services_.appState;
        const auto step = onboarding::activationStep(
            {state.hasScreenRecordingPermission(), state.hasMicrophonePermission(), state.hasCameraPermission(),
             state.hasAccessibilityPermission(), permissionsWindow_ && permissionsWindow_->isVisible(),
             state.hasCompletedOnboarding()});
        if (step == onboarding::ActivationStep::completeOnboarding) {
            completeOnboarding(true);
        } else if (step == onboarding::ActivationStep::registerShortcutsAgain) {
            registerGlobalShortcuts();
        }
    });
}

void AppDelegate::refreshPermissions(std::function<void()> done)
{
    // Taken as a copy before the check, because the comparison below needs the old values after
    // the manager has updated its own.
    const PermissionFlags before = services_.permissions.flags();
    services_.permissions.checkAllPermissions([this, before, done = std::move(done)] {
        const PermissionFlags after = services_.permissions.flags();
        if (permissionsWindow_) {
            permissionsWindow_->setFlags(after);
        }
        // Accessibility is left out of the comparison: a change to it alone reaches the window and
        // the done callback but doesn't reload the capture sources.
        const bool tracked = before.hasScreenRecordingPermission != after.hasScreenRecordingPermission
                             || before.hasMicrophonePermission != after.hasMicrophonePermission
                             || before.hasCameraPermission != after.hasCameraPermission;
        if (tracked) {
            // The guarded pointer is a parameter and not a capture because a coroutine copies its
            // parameters into its frame, while captures live in the lambda object, which is gone
            // after this statement. Anything used after a suspension has to come from the frame.
            [](QPointer<AppDelegate> self) -> MainTask<> {
                co_await self->services_.recordingManager.refreshAvailableSources();
                // The delegate may have been destroyed while the sources were being read, so
                // nothing of it is touched before this test.
                if (!self) {
                    co_return;
                }
                FloatingPanel* bar = self->services_.flow.controlBarWindow();
                // Previews belong to an open control bar with no recording under way. Without this
                // test a permission change could start the microphone meter or the camera with no
                // bar on screen, or in the middle of a recording.
                if (!bar || !bar->isShownOrShowing() || self->isRecordingBusy()) {
                    co_return;
                }
                const AppState& state = self->services_.appState;
                if (state.isMicrophoneEnabled() && state.hasMicrophonePermission()) {
                    self->services_.recordingManager.startMicrophoneMonitoring();
                }
                // A camera allowed in the desktop's settings shows its bubble on return.
                if (state.isCameraEnabled() && state.hasCameraPermission()
                    && !self->services_.flow.isCameraPreviewVisible()) {
                    self->services_.flow.showCameraPreview();
                }
            }(this).onDone([] {});
        }
        // Runs after the window has its new flags but isn't chained to the source refresh above,
        // so a caller can't rely on the device lists being up to date here. An empty callback is
        // allowed.
        if (done) {
            done();
        }
    });
}

void AppDelegate::handleReopen()
{
    // A visible editor is brought forward instead of the control bar. Both the state flag and the
    // window are tested, so a flag without a window falls through to the bar.
    if (services_.appState.isEditorVisible() && services_.editor.editorWindow()) {
        services_.editor.showEditorWindow();
        return;
    }
    showControlBar();
}

void AppDelegate::handleHandOver(const QStringList& arguments)
{
    // Arguments starting with "--" are dropped and the rest are taken as paths: {"--flag",
    // "/home/demo"} opens just "/home/demo", while {"--flag"} or an empty list leaves no folder
    // and acts as a plain reopen.
    QStringList folders;
    for (const QString& argument : arguments) {
        if (!argument.startsWith("--")) {
            folders << argument;
        }
    }
    if (folders.isEmpty()) {
        handleReopen();
        return;
    }
    std::vector<std::filesystem::path> items;
    for (const QString& folder : folders) {
        items.emplace_back(folder.toStdString());
    }
    services_.editor.openHandedOver(items);
}

// --- permissions window ----------------------------------------------------------------

void AppDelegate::showPermissionsWindow()
{
    // At most one permissions window is kept; a second request shows the existing one again
    // without repeating the connections below.
    if (permissionsWindow_) {
        permissionsWindow_->show();
        activateApplication(permissionsWindow_);
        return;
    }
    permissionsWindow_ = new PermissionsWindow;
    permissionsWindow_->setFlags(services_.permissions.flags());
    permissionsWindow_->addActions(menus_->mainActions());
    connect(permissionsWindow_, &PermissionsWindow::grantRequested, this, &AppDelegate::grantPermission);
    // Continue checks afresh instead of relying on the flags shown. Only screen recording access
    // ends onboarding; without it the window stays open with updated flags. The window is tested
    // because it may have been closed while the check ran.
    connect(permissionsWindow_, &PermissionsWindow::continueRequested, this, [this] {
        services_.permissions.checkAllPermissions([this] {
            if (permissionsWindow_) {
                permissionsWindow_->setFlags(services_.permissions.flags());
            }
            if (services_.appState.hasScreenRecordingPermission()) {
                completeOnboarding(true);
            }
        });
    });
    connect(permissionsWindow_, &PermissionsWindow::closeRequested, this, &AppDelegate::permissionsWindowShouldClose);
    for (const auto signal : {&PermissionsManager::hasScreenRecordingPermissionChanged,
                              &PermissionsManager::hasMicrophonePermissionChanged,
                              &PermissionsManager::hasCameraPermissionChanged,
                              &PermissionsManager::hasAccessibilityPermissionChanged}) {
        // With the window as context object, these connections end when it is deleted. The test
        // inside covers the gap between completeOnboarding() nulling the pointer and the deferred
        // deletion, when a signal can still arrive.
        connect(&services_.permissions, signal, permissionsWindow_, [this] {
            if (permissionsWindow_) {
                permissionsWindow_->setFlags(services_.permissions.flags());
            }
        });
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Subtracting the window's own centre gives its top left corner. For an available area of
        // 1920 by 1080 at the origin and a window of 600 by 400, (959, 539) minus (299, 199) moves
        // it to (660, 340).
        permissionsWindow_->move(screen->availableGeometry().center() - permissionsWindow_->rect().center());
    }
    permissionsWindow_->show();
    activateApplication(permissionsWindow_);
    // The window's own check when it first shows.
    refreshPermissions();
}

// Serves the permissions window and the flow's device menus alike, so it can't assume that the
// permissions window exists.
void AppDelegate::grantPermission(PermissionKind kind)
{
    PermissionsManager& permissions = services_.permissions;
    switch (kind) {
    case PermissionKind::screenRecording:
        if (!permissions.openScreenRecordingSettings()) {
            tellNoSettingsApplication(kind);
        }
        break;
    case PermissionKind::microphone:
    case PermissionKind::camera:
        // The answer comes through a callback, and the delegate may be gone by then, hence the
        // guarded pointer. Whatever the answer, the permissions are read again so that the window
        // and the device lists follow it.
        permissions.requestPermission(
            kind == PermissionKind::microphone ? CaptureMediaType::audio : CaptureMediaType::video,
            [self = QPointer<AppDelegate>(this), kind](bool shown) {
                if (!self) {
                    return;
                }
                if (!shown) {
                    self->tellNoSettingsApplication(kind);
                }
                self->refreshPermissions();
            });
        break;
    case PermissionKind::accessibility:
        // This desktop has no consent prompt for it: the press goes to the settings at once.
        openLinkOrSayWhy(services_.workspace, services_.dialogs, PermissionsManager::accessibilitySettingsLink);
        break;
    }
}

void AppDelegate::tellNoSettingsApplication(PermissionKind kind)
{
    const AlertText notice = noSettingsApplicationNotice(kind);
    // The notice is attached to the permissions window only while that is visible; a request from
    // a device menu may come without one, and the dialog then has no parent.
    services_.dialogs.inform(QString::fromStdString(notice.title), QString::fromStdString(notice.message),
                             permissionsWindow_ && permissionsWindow_->isVisible() ? permissionsWindow_ : nullptr);
}

void AppDelegate::permissionsWindowShouldClose()
{
    // Closing with screen recording access granted counts as finishing onboarding, even if other
    // permissions are missing.
    if (services_.appState.hasScreenRecordingPermission()) {
        completeOnboarding(true);
        return;
    }
    const int answer = services_.dialogs.ask(
        "Screen Recording Required",
        "Tavren can't record without Screen Recording permission. Would you like to quit the app?",
        {"Quit", "Cancel"}, permissionsWindow_);
    // The answer is the index into the button list, so 0 is "Quit" and 1 is "Cancel". Reordering
    // the buttons means changing this test.
    if (answer == 0) {
        requestQuit();
    }
}

// --- settings window -------------------------------------------------------------------

void AppDelegate::showSettingsWindow()
{
    services_.analytics.signal(AnalyticsEvent::settingsOpened, {});
    if (!settingsWindow_) {
        // The last service captures the flow by reference and not the delegate. It lets a
        // preferences reset remove the camera bubble, and does nothing when none is visible.
        settingsWindow_ = new SettingsWindow({services_.appState, services_.preferences, services_.recordingManager,
                                              services_.permissions, services_.shortcuts, services_.loginItem,
                                              services_.dialogs, services_.dialogs, services_.workspace,
                                              services_.input, [&flow = services_.flow] {
                                                  if (flow.isCameraPreviewVisible()) {
                                                      flow.hideCameraPreview();
                                                  }
                                              }});
        // Adding the main actions to a window lets their keyboard shortcuts work while it is
        // active. Done once, when the window is made.
        settingsWindow_->addActions(menus_->mainActions());
    }
    settingsWindow_->showCentred();
}

// --- control bar -----------------------------------------------------------------------

void AppDelegate::setupControlBar()
{
    // The control bar is the flow's; the application's shortcuts work on it too.
    FloatingPanel* bar = services_.flow.controlBarWindow();
    // The actions are added as a group, so finding the first one means all are there. That makes
    // repeated calls harmless, and the empty test protects front().
    if (bar && !menus_->mainActions().isEmpty() && !bar->actions().contains(menus_->mainActions().front())) {
        bar->addActions(menus_->mainActions());
    }
}

void AppDelegate::showControlBar()
{
    // The flow goes first, so a bar window that exists only after this call still gets its
    // actions.
    services_.flow.showControlBar();
    setupControlBar();
}

void AppDelegate::hideControlBar()
{
    services_.flow.hideControlBar();
}

// --- state -------------------------------------------------------------------------------

bool AppDelegate::isRecordingBusy() const
{
    // Uses the same snapshot as the menus, so quitting, the previews and the menu items agree on
    // what busy means.
    return menuContext().isRecordingBusy();
}

MenuContext AppDelegate::menuContext() const
{
    // Built anew on each call and never cached, so callers must ask again after a change. With no
    // editor window or no editor model the matching flags are false.
    const RecordingActivity activity = services_.flow.activity();
    MenuContext context;
    context.isCountingDown = activity.isCountingDown;
    context.isCapturing = activity.isCapturing;
    context.isStarting = activity.isStarting;
    context.isStoppingRecording = activity.isStoppingRecording;
    const EditorWindow* editorWindow = services_.editor.editorWindow();
    context.editorIsKeyWindow = editorWindow && editorWindow->isActiveWindow();
    const EditorViewModel* editor = services_.editor.editorViewModel();
    context.projectIsLoaded = editor && editor->project().isLoaded;
    return context;
}

// --- menus -------------------------------------------------------------------------------

void AppDelegate::showWhatsNewWindow()
{
    // The notes are read only while there is no window. If they are missing nothing is kept, so
    // the next request tries again.
    if (!whatsNewWindow_) {
        const std::optional<std::string> notes = whatsNewNotes();
        if (!notes) {
            services_.dialogs.showWarning("Notes Missing",
                                          "The notes of this version are missing from this installation of Tavren.");
            return;
        }
        whatsNewWindow_ = new WhatsNewWindow(QString::fromStdString(*notes));
        whatsNewWindow_->addActions(menus_->mainActions());
    }
    whatsNewWindow_->show();
    activateApplication(whatsNewWindow_);
}

QMenuBar* AppDelegate::makeMenuBar(QWidget* window)
{
    // Needs the launch to have made the menus; menus_ is null before that.
    return menus_->makeMenuBar(window);
}

void AppDelegate::run(MenuCommand command)
{
    // Both widgets are read before a command opens a window or dialog, which would move the
    // activation and the focus.
    QWidget* active = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    // Sends an edit command to whichever widget has the focus, if it has such a slot; otherwise
    // nothing happens. The lookup needs the full signature but invokeMethod() wants the bare name,
    // so "undo()" is looked up as it is and called as "undo" after two characters are cut. The
    // slots passed here must therefore take no arguments.
    const auto editing = [focus](const char* slot) {
        if (focus && focus->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot)) >= 0) {
            QMetaObject::invokeMethod(focus, QByteArray(slot).chopped(2).constData());
        }
    };
    switch (command) {
    case MenuCommand::about:
        QMessageBox::about(active, "About Tavren", QString("Tavren %1").arg(TAVREN_VERSION));
        break;
    case MenuCommand::checkForUpdates: {
        // Nothing is looked up (there is no update feed): the answer says where updates come from.
        const AlertText notice = updatesNotice(TAVREN_VERSION);
        services_.dialogs.inform(QString::fromStdString(notice.title), QString::fromStdString(notice.message), active);
        break;
    }
    case MenuCommand::whatsNew:
        showWhatsNewWindow();
        break;
    case MenuCommand::settings:
        showSettingsWindow();
        break;
    case MenuCommand::quit:
        requestQuit();
        break;
    case MenuCommand::newRecording:
        showControlBar();
        break;
    case MenuCommand::openProject:
        services_.editor.showOpenProjectPanel("menu");
        break;
    case MenuCommand::openLastProject:
        services_.editor.openLastProject();
        break;
    case MenuCommand::exportProject:
        services_.editor.requestExport();
        break;
    case MenuCommand::closeWindow:
        // The control bar has no close control to press: only its own close button ends it.
        if (active && active == services_.flow.controlBarWindow()) {
            QApplication::beep();
        } else if (active) {
            // close() sends a close event, which the window can refuse, so the window may still be
            // open afterwards.
            active->close();
        }
        break;
    case MenuCommand::undo:
        editing("undo()");
        break;
    case MenuCommand::redo:
        editing("redo()");
        break;
    case MenuCommand::cut:
        editing("cut()");
        break;
    case MenuCommand::copy:
        editing("copy()");
        break;
    case MenuCommand::paste:
        editing("paste()");
        break;
    case MenuCommand::selectAll:
        editing("selectAll()");
        break;
    case MenuCommand::stopRecording:
        services_.flow.stopRecording();
        break;
    }
}

} // namespace tavren
