#pragma once
// The panel beside a drawn area: its width, height, left and top edge as whole numbers that
// can be typed or stepped with the arrow keys, and the "Record" button. It keeps no area of
// its own; each new value goes to its owner, which answers with the area as limited.

#include "platform/Geometry.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>

namespace tavren {

class PaintedButton;

// A number that shows whole, takes typed text when editing ends and steps with Up and Down
// while it has the keyboard. The step acts on the value last shown, not on the typed text.
class NumberTextField final : public QLineEdit {
    Q_OBJECT

public:
    explicit NumberTextField(std::function<void(double)> onChange, QWidget* parent = nullptr);

    // A new value from the owner; the text follows unless the user is typing.
    void setValue(double value);
    double currentValue() const { return currentValue_; }
    bool isEditing() const { return isEditing_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void endEditing();

    std::function<void(double)> onChange_;
    double currentValue_ = 0;
    bool isEditing_ = false;
};

class AreaControlsPanel final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(double)> onWidthChange;
        std::function<void(double)> onHeightChange;
        std::function<void(double)> onXChange;
        std::function<void(double)> onYChange;
        std::function<void()> onRecord;
    };

    explicit AreaControlsPanel(Actions actions, QWidget* parent = nullptr);

    void setRect(const Rect& rect);
    NumberTextField* widthField() const { return fields_[0]; }
    NumberTextField* heightField() const { return fields_[1]; }
    NumberTextField* xField() const { return fields_[2]; }
    NumberTextField* yField() const { return fields_[3]; }
    PaintedButton* recordButton() const { return record_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NumberTextField* fields_[4] = {};
    PaintedButton* record_ = nullptr;
};

} // namespace tavren
