#pragma once
// The editor window's content: the welcome face while no project is open, and the editor
// of AppState's current project folder otherwise. Another folder always gets a new project
// editor with a new view model.

#include "editor/EditorViewModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tavren {

class Alerts;
class AppState;
class HoverButton;
class PreferencesStore;
class ProjectEditor;

class WelcomeView final : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeView(QWidget* parent = nullptr);

    HoverButton* startRecordingButton() const { return startRecording_; }
    HoverButton* openProjectButton() const { return openProject_; }

signals:
    void startRecordingRequested();
    void openProjectRequested();

private:
    HoverButton* startRecording_ = nullptr;
    HoverButton* openProject_ = nullptr;
};

class EditorRoot final : public QWidget {
    Q_OBJECT

public:
    EditorRoot(AppState& appState, PreferencesStore& preferences, std::function<EditorServices()> editorServices,
               Alerts* alerts, QWidget* parent = nullptr);

    // The editor of the open project; none while the welcome face shows.
    ProjectEditor* projectEditor() const { return projectEditor_; }
    WelcomeView* welcomeView() const { return welcome_; }

signals:
    void startRecordingRequested();
    void openProjectRequested();
    // A project editor came (or went, with nullptr): the view model on screen changed.
    void projectEditorChanged(tavren::ProjectEditor* editor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showCurrentProject();

    AppState& appState_;
    PreferencesStore& preferences_;
    std::function<EditorServices()> editorServices_;
    Alerts* alerts_ = nullptr;
    QPointer<WelcomeView> welcome_;
    ProjectEditor* projectEditor_ = nullptr; // a child, replaced per folder
};

} // namespace tavren
