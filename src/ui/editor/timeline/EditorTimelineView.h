#pragma once
// The editor's timeline: a ruler, the slice lane with the microphone waveform and the
// zoom-frame lane along the output-time axis, with the playheads, handle marks and cut
// markers over them. It paints what its TimelineController says and hands the pointer,
// wheel, pinch and Delete keys to it; it redraws on the view model's changes, so undo,
// redo and playback show at once.

#include "ui/editor/timeline/TimelineController.h"
#include "ui/editor/timeline/TimelinePainter.h"
#include "ui/editor/timeline/TimelineRepaint.h"

#include <QPixmap>

#include <QTimer>
#include <QWidget>

#include <optional>

namespace tavren {

class EditorTimelineView final : public QWidget {
    Q_OBJECT

public:
    // Space around the lanes: the lanes bleed into the sides at the content's ends, and
    // the playhead's time label stands above the ruler.
    static constexpr int horizontalPadding = 16;
    static constexpr int topPadding = 16;
    static constexpr int bottomPadding = 12;

    explicit EditorTimelineView(EditorViewModel& viewModel, QWidget* parent = nullptr);

    TimelineController& controller() { return controller_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where a point of the timeline content is on the widget, and back.
    QPointF widgetPoint(TimelinePoint content) const;
    TimelinePoint contentPoint(QPointF widget) const;

public slots:
    // The Delete command: the selected zoom frame, else the selected slice.
    void deleteSelection() { controller_.deleteSelection(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void viewModelChanged(EditorViewModel::Field field);
    void repaintFor(TimelineRepaint::Scope scope);
    void repaintEverything();
    // Where the content stands on the widget, read once for a paint or a change: each read
    // of the axis goes through all the slices.
    struct Placement {
        double scroll = 0;
        // The lanes' clip: the viewport, and the side padding at the content's ends.
        QRect clip;
        TimelinePaintOptions options;
    };
    Placement placement() const;
    // Where the playheads stand on the widget, with their antialiased edges.
    QRegion playheadArea(const Placement& place) const;
    // Clips to the lanes and moves the origin to the content's.
    void placeContent(QPainter& painter, const Placement& place) const;
    void drawLanes(double pixelRatio, const Placement& place);
    void showPointer(TimelinePointer pointer);
    void updateBobbing();
    // Hover for a point on the widget: inside the visible content, or leaving it.
    void hoverAt(QPointF position);

    EditorViewModel& viewModel_;
    TimelineController controller_;
    std::optional<TimelineDrag> drag_;
    // Repaints the bobbing lanes while slice mode is on; stopped otherwise.
    QTimer bobTimer_;
    TimelineRepaint repaint_;
    // Everything but the playheads, at the pixel ratio last painted on.
    QPixmap lanes_;
};

} // namespace tavren
