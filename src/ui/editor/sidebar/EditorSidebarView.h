#pragma once
// The editor's settings column: six icons on the left and one panel at a time on a dark
// card to their right, as the view model's selectedSidebarPanel says. It edits only through
// the view model and sends its usage signals through the analytics client it is given.
// Main thread only.

#include "editor/EditorViewModel.h"
#include "editor/SoundLibrary.h"
#include "platform/AnalyticsClient.h"
#include "platform/ScreenColorSampler.h"
#include "ui/editor/sidebar/ItemWidgets.h"
#include "ui/editor/sidebar/SidebarEditing.h"
#include "ui/kit/HoverTrackingButton.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tavren {

class ImageFileCache;
class PanelView;
class SidebarIconButton;

struct SidebarServices {
    AnalyticsClient* analytics = &AnalyticsClient::shared();
    // The click-sound preview finds and opens its sound here; without one it plays nothing.
    std::shared_ptr<const SoundLibrary> sounds;
    // Pictures of image backgrounds; shared with the preview when given, else the sidebar's own.
    ImageFileCache* images = nullptr;
    std::function<std::unique_ptr<ScreenColorSampler>()> makeSampler = [] { return ScreenColorSampler::make(); };
    // The open panel for a picture; the real file dialog unless replaced.
    std::function<std::optional<std::string>(QWidget* parent)> chooseImageFile;
};

class EditorSidebarView final : public QWidget {
    Q_OBJECT

public:
    EditorSidebarView(EditorViewModel& model, SidebarServices services, QWidget* parent = nullptr);
    ~EditorSidebarView() override;

    PanelView* panelView() const { return panel_; }
    SidebarIconButton* iconButton(SidebarPanel panel) const;
    SidebarEditing& editing() { return editing_; }

private:
    void showPanel();
    void fieldChanged(EditorViewModel::Field field);
    void refreshIcons();
    void previewClickSound();

    EditorViewModel& model_;
    SidebarServices services_;
    SidebarEditing editing_;
    std::unique_ptr<ImageFileCache> ownImages_;
    ItemContext context_;
    std::vector<SidebarIconButton*> icons_;
    QScrollArea* card_;
    QWidget* content_;
    QVBoxLayout* contentLayout_;
    PanelView* panel_ = nullptr;
    QWidget* hint_ = nullptr;
    std::shared_ptr<SoundPlayer> previewPlayer_;
};

// One icon of the column: an icon tile with a selection dot beside it.
class SidebarIconButton final : public HoverTrackingButton {
    Q_OBJECT

public:
    SidebarIconButton(std::string symbol, QWidget* parent);
    void setState(bool selected, bool disabled);
    bool isSelected() const { return selected_; }
    bool isDisabled() const { return !isEnabled(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    bool selected_ = false;
};

} // namespace tavren
