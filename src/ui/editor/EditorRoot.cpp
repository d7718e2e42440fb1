/*
 * Fills the window with either the current project's editor or, without a project, a welcome view.
 * The constructor and each change of the project URL lead to showCurrentProject, which removes the
 * old view before it builds the next and then announces the editor. Clicks on the welcome buttons
 * leave WelcomeView as signals, and EditorRoot passes them on as its own, so neither class starts
 * a recording or opens a project itself.
 */
#include "ui/editor/EditorRoot.h"

#include "models/AppState.h"
#include "ui/editor/EditorWindowGeometry.h"
#include "ui/editor/ProjectEditor.h"
#include "ui/kit/HoverButton.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavren {
namespace {

QLabel* centredLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // The palette is changed as a copy and set again, so the label's other colour roles stay as
    // they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

HoverButton* welcomeButton(const QString& text, const QColor& fill, QWidget* parent)
{
    auto* button = new HoverButton({}, text, parent);
    ButtonLook look = ButtonLook::pill(fill);
    look.cornerRadius = 8;
    button->setLook(look);
    button->setPadding(20, 10);
    button->setFont(theme::font(14, QFont::Medium));
    return button;
}

} // namespace

WelcomeView::WelcomeView(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(24);
    // This stretch and the equal one at the end keep the content vertically centred; the pair
    // around the buttons does the same across the width.
    column->addStretch(1);
    auto* logo = new QLabel(this);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(icons::pixmap("record.circle", QSize(64, 64), theme::recordRed(), devicePixelRatioF()));
    column->addWidget(logo);
    column->addWidget(centredLabel(QStringLiteral("Tavren"), theme::font(32, QFont::Bold), Qt::white, this));
    column->addWidget(centredLabel(QStringLiteral("Use the Tavren icon in the tray or the menu bar to start recording"),
                                   theme::font(14), QColor(255, 255, 255, 153), this));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->setContentsMargins(0, 8, 0, 0);
    startRecording_ = welcomeButton(QStringLiteral("Start Recording"), theme::recordRed(), this);
    openProject_ = welcomeButton(QStringLiteral("Open Project..."), QColor(255, 255, 255, 26), this);
    buttons->addStretch(1);
    buttons->addWidget(startRecording_);
    buttons->addWidget(openProject_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(startRecording_, &QAbstractButton::clicked, this, &WelcomeView::startRecordingRequested);
    connect(openProject_, &QAbstractButton::clicked, this, &WelcomeView::openProjectRequested);
}

EditorRoot::EditorRoot(AppState& appState, PreferencesStore& preferences, std::function<EditorServices()> editorServices,
                       Alerts* alerts, QWidget* parent)
    : QWidget(parent), appState_(appState), preferences_(preferences), editorServices_(std::move(editorServices)),
      alerts_(alerts)
{
    // Tells Qt not to clear the background first, which obliges paintEvent to cover every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(editorContentMinimumSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Later project changes arrive through this connection; the direct call below handles the
    // project that is already open.
    connect(&appState_, &AppState::currentProjectURLChanged, this, &EditorRoot::showCurrentProject);
    showCurrentProject();
}

void EditorRoot::showCurrentProject()
{
    const std::optional<std::filesystem::path>& folder = appState_.currentProjectURL();
    // A change signal that names the folder already shown keeps the running editor and its state.
    // Without a folder there is no such shortcut.
    if (projectEditor_ && folder && projectEditor_->folder() == *folder) {
        return;
    }
    // The old editor goes first: it pauses, saves and lets go of its registration.
    delete projectEditor_;
    // Cleared at once, because the signal at the end passes this pointer on and must carry null
    // when no project is open.
    projectEditor_ = nullptr;
    delete welcome_;
    if (folder) {
        // The services are requested anew for each project editor, not once when this widget is
        // made.
        projectEditor_ = new ProjectEditor(*folder, appState_, preferences_, editorServices_(), alerts_, this);
        layout()->addWidget(projectEditor_);
        // Keys go to the focused widget, and the deleted editor may have held the focus.
        projectEditor_->setFocus();
    } else {
        welcome_ = new WelcomeView(this);
        layout()->addWidget(welcome_);
        connect(welcome_, &WelcomeView::startRecordingRequested, this, &EditorRoot::startRecordingRequested);
        connect(welcome_, &WelcomeView::openProjectRequested, this, &EditorRoot::openProjectRequested);
    }
    // Sent with null for the welcome view too. The call from the constructor emits before the code
    // creating this object can connect to it, so that first signal doesn't reach its creator.
    emit projectEditorChanged(projectEditor_);
}

void EditorRoot::paintEvent(QPaintEvent*)
{
    // Fills the whole rectangle on each paint; a partial fill would leave stale pixels where no
    // child covers them.
    QPainter(this).fillRect(rect(), QColor::fromRgbF(0.08, 0.08, 0.08));
}

} // namespace tavren
