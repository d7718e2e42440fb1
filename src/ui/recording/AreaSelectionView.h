#pragma once
// The area selector over one screen: the screen dimmed except the selected rectangle, with
// its dashed outline, quarter grid, eight handles and the panel of numbers and "Record".
// Only the screen the coordinator names holds a selection; a drag on another screen moves
// the selection there.

#include "ui/recording/AreaSelection.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <string>

namespace tavren {

class AreaControlsPanel;

class AreaSelectionView final : public QWidget {
    Q_OBJECT

public:
    // `backdrop`: the screen as it looked before the selector opened, for displays where
    // the desktop cannot show through a translucent window; null where it can.
    AreaSelectionView(Size screenSize, std::string screenID, AreaSelectionCoordinator& coordinator, QImage backdrop,
                      QWidget* parent = nullptr);

    const AreaSelection& model() const { return model_; }
    bool isActive() const;
    AreaControlsPanel* controlsPanel() const { return panel_; }

signals:
    // The chosen rectangle, from the screen's bottom-left corner, and the screen's identifier.
    void areaChosen(tavren::Rect rect, QString screenID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void changed();
    void record();

    AreaSelection model_;
    std::string screenID_;
    AreaSelectionCoordinator& coordinator_;
    QImage backdrop_;
    AreaControlsPanel* panel_ = nullptr;

    // The press under way: where it began, whether it has become a drag, and the handle it
    // grabbed (with the handle's centre at the press, so an off-centre grab does not jump).
    std::optional<Point> pressPoint_;
    bool pressMoved_ = false;
    std::optional<ResizeHandle> grabbedHandle_;
    Point handleStart_;
};

} // namespace tavren
