#pragma once
// A row of colour pickers: each a swatch that opens the colour popup and a field for the
// colour's text. Typing a colour writes it at once; the edit is committed when the text
// entry ends (Return or the focus leaving), so each colour change is one undo step.

#include "ui/editor/sidebar/ColourPickerModel.h"
#include "ui/editor/sidebar/ItemWidgets.h"

#include <QPointer>

class QLineEdit;

namespace tavren {

class ColourPopup;

class ColourPickerWidget final : public QWidget {
    Q_OBJECT

public:
    ColourPickerWidget(const ItemContext& context, QWidget* parent);
    void show(const ColourControl& control);
    const ColourControl& control() const { return control_; }
    // The popup while it is open.
    ColourPopup* popup() const { return popup_; }

private:
    void openPopup();

    ItemContext context_;
    ColourControl control_;
    SidebarButton* swatch_;
    QLineEdit* field_;
    bool edited_ = false;
    QPointer<ColourPopup> popup_;
};

class ColourRowWidget final : public ItemWidget {
    Q_OBJECT

public:
    ColourRowWidget(const ItemContext& context, const ColourRow& row, QWidget* parent);
    void show(const PanelItem& item) override;

private:
    std::vector<ColourPickerWidget*> pickers_;
};

// The full picker under a swatch: the saturation-brightness square, the hue bar, the
// eyedropper, a preview and the red, green and blue entries.
class ColourPopup final : public QWidget {
    Q_OBJECT

public:
    ColourPopup(const ItemContext& context, ColourControl control, QWidget* parent);
    // Follows the colour as it is stored now (after an edit here or anywhere else).
    void follow(const ColourControl& control);
    // Starts the screen colour pick, as the eyedropper button does.
    void pickFromScreen();

    QRect squareRect() const;
    QRect hueBarRect() const;

signals:
    void picked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, square, hue };
    void dragTo(QPoint point);
    void write(const Color& colour);
    void commitComponent(int index);

    ItemContext context_;
    ColourControl control_;
    ColourPickerModel model_;
    Color shown_;
    Drag drag_ = Drag::none;
    SidebarButton* eyedropper_;
    std::array<QLineEdit*, 3> components_{};
    std::unique_ptr<ScreenColorSampler> sampler_;
};

} // namespace tavren
