#pragma once
// A button of the recording windows whose whole face is drawn by its owner from the
// button's state, so each control looks exactly as its layout says. It tracks hover,
// takes the keyboard focus (Space presses it) and may limit its clickable part to a
// circle.

#include "ui/kit/HoverTrackingButton.h"

#include <functional>

namespace tavren {

class PaintedButton final : public HoverTrackingButton {
    Q_OBJECT

public:
    struct Face {
        bool hovered = false;
        bool pressed = false;
        bool focused = false;
        bool enabled = true;
    };
    using Painter = std::function<void(QPainter&, const QRectF&, const Face&)>;

    explicit PaintedButton(Painter paint, QWidget* parent = nullptr);

    // Clicks count only inside the circle inscribed in the button.
    void setRoundHitArea(bool round) { round_ = round; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    Painter paint_;
    bool round_ = false;
};

} // namespace tavren
