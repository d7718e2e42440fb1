#pragma once
// The base of every button whose face is painted by hand: it knows whether the pointer is
// over it and repaints as the pointer comes and goes. A button that is turned off stops
// counting as hovered at once (it may get no leave while off), and counts again once the
// pointer enters it anew.

#include <QAbstractButton>

namespace tavren {

class HoverTrackingButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit HoverTrackingButton(QWidget* parent = nullptr) : QAbstractButton(parent) {}

    bool isHovered() const { return hovered_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    bool hovered_ = false;
};

} // namespace tavren
