#pragma once
// The widgets of the panel items. Each draws the item it was last given and reports the
// user's gestures to SidebarEditing; none changes the view model by itself.

#include "ui/editor/sidebar/PanelItems.h"
#include "ui/editor/sidebar/SidebarEditing.h"
#include "ui/kit/HoverTrackingButton.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QSlider;
class QHBoxLayout;
class QGridLayout;

namespace tavren {

class ImageFileCache;
class ScreenColorSampler;

// What the item widgets need beyond the view model.
struct ItemContext {
    SidebarEditing* editing = nullptr;
    ImageFileCache* images = nullptr;
    std::function<std::unique_ptr<ScreenColorSampler>()> makeSampler;
    // The file dialog for a picture; none when the user cancelled.
    std::function<std::optional<std::string>(QWidget* parent)> chooseImageFile;
    // Plays the chosen click sound's preview.
    std::function<void()> previewClickSound;
    // Flips the panel's detailed controls.
    std::function<void()> toggleAdvanced;
};

class ItemWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    // Shows the item's current values; the item is of the kind the widget was made for.
    virtual void show(const PanelItem& item) = 0;
};

// Makes the widget for an item.
ItemWidget* makeItemWidget(const PanelItem& item, const ItemContext& context, QWidget* parent);

// A tile or a small button drawn by hand: hover follows the pointer, the pointing hand
// shows over it while it is enabled.
class SidebarButton : public HoverTrackingButton {
    Q_OBJECT

public:
    explicit SidebarButton(QWidget* parent = nullptr);
    std::function<void(QPainter&, const SidebarButton&)> painter;
    QSize hint{24, 24};
    QSize sizeHint() const override { return hint; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace tavren
