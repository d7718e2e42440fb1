#pragma once
// The window picker over one screen: a veil that follows the pointer and lifts over the
// window under it, which carries a card with its application, title and size and a
// "Start recording" button. Until the window list arrives only the veil shows.

#include "ui/recording/WindowPickerModel.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

namespace tavren {

class PaintedButton;

class WindowSelectionView final : public QWidget {
    Q_OBJECT

public:
    // `screenOrigin`: the screen's top-left corner in global points. `backdrop`: the screen
    // as it looked before the picker opened, painted under the veil where the desktop cannot
    // show through a translucent window; null where it can.
    WindowSelectionView(Point screenOrigin, QImage backdrop, QWidget* parent = nullptr);

    void setWindows(std::vector<WindowInfo> windows);
    // The window under a point of this view (the pointer's place).
    void hitTest(Point point);
    const std::optional<WindowInfo>& hoveredWindow() const { return hovered_; }

    // Where the card's start button lies for a hovered window (view coordinates).
    static QRect startButtonFrame(const WindowInfo& hovered);

signals:
    void windowChosen(std::uint32_t windowID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void paintCard(QPainter& painter, const WindowInfo& window) const;

    Point screenOrigin_;
    QImage backdrop_;
    std::vector<WindowInfo> windows_;
    std::optional<WindowInfo> hovered_;
    PaintedButton* start_ = nullptr;
};

} // namespace tavren
