#pragma once
// A button that draws its own label (an icon, a text or both) on no bezel, with a fill
// that follows hover, press and check states (see ButtonLook). A pill button is the same
// widget with ButtonLook::pill. Keyboard focus shows as a ring in the accent colour.

#include "ui/kit/ButtonLook.h"
#include "ui/kit/HoverTrackingButton.h"

#include <string>

namespace tavren {

class HoverButton : public HoverTrackingButton {
    Q_OBJECT

public:
    explicit HoverButton(QWidget* parent = nullptr);
    HoverButton(std::string iconName, const QString& text, QWidget* parent = nullptr);

    // A filled pill with `text` (and an optional icon) in `fill`.
    static HoverButton* pill(const QString& text, const QColor& fill, QWidget* parent = nullptr);

    void setIconName(std::string name);
    const std::string& iconName() const { return iconName_; }
    void setIconSize(int logicalSide);
    void setLook(const ButtonLook& look);
    const ButtonLook& look() const { return look_; }
    void setFont(const QFont& font);
    // Empty space around the label, in logical pixels.
    void setPadding(int horizontal, int vertical);

    ButtonState state() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string iconName_;
    int iconSide_ = 16;
    int horizontalPadding_ = 8;
    int verticalPadding_ = 6;
    ButtonLook look_;
};

} // namespace tavren
