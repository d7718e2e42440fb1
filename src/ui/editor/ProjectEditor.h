#pragma once
// The editor of one project folder: makes the folder's view model, loads it (and makes the
// automatic zoom frames of a recording that has just finished), shows the view model's
// warnings, and pauses and saves it when it goes away.

#include "editor/EditorViewModel.h"

#include <QWidget>

#include <filesystem>
#include <memory>

namespace tavren {

class Alerts;
class AppState;
class EditorContent;
class PreferencesStore;

// The preference that turns automatic zoom frames for fresh recordings off.
inline constexpr const char* createZoomsAutomaticallyKey = "createZoomsAutomatically";

class ProjectEditor final : public QWidget {
    Q_OBJECT

public:
    // `alerts` shows the view model's warnings (an unreadable or unsaved edit document),
    // from the event loop, never inside the edit or save that raised them.
    ProjectEditor(std::filesystem::path folder, AppState& appState, PreferencesStore& preferences,
                  EditorServices services, Alerts* alerts, QWidget* parent = nullptr);
    ~ProjectEditor() override;

    const std::filesystem::path& folder() const { return folder_; }
    const std::shared_ptr<EditorViewModel>& viewModel() const { return viewModel_; }
    EditorContent* content() const { return content_; }

signals:
    // Loading ended, loaded or failed.
    void loadEnded();

private:
    void loaded();

    std::filesystem::path folder_;
    AppState& appState_;
    PreferencesStore& preferences_;
    std::shared_ptr<EditorViewModel> viewModel_;
    EditorContent* content_ = nullptr;
};

} // namespace tavren
