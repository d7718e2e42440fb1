/*
 * Creates the view model and its content widget, starts loading the folder and emits loadEnded
 * when the load reports back. Warnings are connected before loadProject(), so one raised during
 * the load is shown too. Destruction pauses playback first and then saves the editor state.
 */
#include "ui/editor/ProjectEditor.h"

#include "models/AppState.h"
#include "platform/Alerts.h"
#include "platform/PreferencesStore.h"
#include "ui/editor/EditorContent.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tavren {

ProjectEditor::ProjectEditor(std::filesystem::path folder, AppState& appState, PreferencesStore& preferences,
                             EditorServices services, Alerts* alerts, QWidget* parent)
    : QWidget(parent), folder_(std::move(folder)), appState_(appState), preferences_(preferences),
      viewModel_(std::make_shared<EditorViewModel>(std::move(services)))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = new EditorContent(*viewModel_, this);
    layout->addWidget(content_);
    setFocusProxy(content_);

    if (alerts) {
        connect(viewModel_.get(), &EditorViewModel::warningRaised, this, [this, alerts](const EditorWarning& warning) {
            QMetaObject::invokeMethod(
                this, [alerts, warning] { alerts->showWarning(warning.title, warning.message); }, Qt::QueuedConnection);
        });
    }
    // The load may report after this widget is gone, so the callback holds a QPointer and does
    // nothing once it is null.
    QPointer<ProjectEditor> self(this);
    viewModel_->loadProject(folder_, [self] {
        if (self) {
            self->loaded();
        }
    });
}

ProjectEditor::~ProjectEditor()
{
    viewModel_->pause();
    viewModel_->saveEditorState();
}

void ProjectEditor::loaded()
{
    // The mark is cleared before the preference is read, so opening the same folder again makes no
    // second set of zooms, even when they are turned off.
    if (appState_.justRecordedProjectURL() == folder_) {
        appState_.setJustRecordedProjectURL(std::nullopt);
        // Only a stored false turns them off; a missing or odd value leaves them on.
        if (preferences_.boolean(createZoomsAutomaticallyKey).value_or(true)) {
            viewModel_->createZoomsAutomatically();
        }
    }
    emit loadEnded();
}

} // namespace tavren
