#pragma once
// The timeline's behaviour without its widget: the output-time axis laid over the content
// width, what a point hits, hover scrubbing with the anchor it returns to, drags of slice
// edges, trims and zoom frames, clicks (select, seek, split, add a zoom frame), deletion,
// scrolling, pinching and keeping the playhead in view. Every finished edit is one undo
// step through the view model, which also saves it.
//
// Coordinates are points of the timeline content: x from 0 at the start of the output to
// the content width at its end (independent of the scroll offset), y down from the top of
// the ruler. Lanes: ruler 0-30, slices 30-80, zoom frames 80-140 (bars 88-128).
//
// Main thread only; it follows the view model through its change announcements.

#include "editor/EditorViewModel.h"
#include "ui/editor/timeline/TimelineHitTarget.h"
#include "ui/editor/timeline/TimelineInteractionState.h"
#include "ui/editor/timeline/TimelinePointer.h"
#include "ui/editor/timeline/TimeRuler.h"

#include <QObject>

#include <optional>
#include <vector>

namespace tavren {

// One moment of a drag that began with the pointer going down at `startLocation`.
struct TimelineDrag {
    TimelinePoint startLocation;
    TimelinePoint location;

    double translationWidth() const { return location.x - startLocation.x; }
    double translationHeight() const { return location.y - startLocation.y; }
};

class TimelineController final : public QObject {
    Q_OBJECT

public:
    static constexpr double rulerHeight = 30;
    static constexpr double timelineHeight = 50;
    static constexpr double zoomHeight = 60;
    static constexpr double totalHeight = rulerHeight + timelineHeight + zoomHeight;
    static constexpr double playheadCircleSize = 14;
    static constexpr double handleWidth = 5;
    static constexpr double handleHitZone = 16;
    static constexpr double maxClickMovement = 2;
    // The zoom frame bars' band below the zoom lane's top edge.
    static constexpr double zoomBarTop = 8;
    static constexpr double zoomBarBottom = 48;
    // Pinching never shows less output than this across the viewport.
    static constexpr double narrowestVisibleSeconds = 2;
    // A classic wheel's delta counts as this many points.
    static constexpr double wheelLinePoints = 10;

    // Gives the project its first slice when it has none.
    explicit TimelineController(EditorViewModel& viewModel, QObject* parent = nullptr);

    EditorViewModel& viewModel() const { return viewModel_; }
    const TimelineInteractionState& interaction() const { return interaction_; }
    TimelinePointer pointer() const { return pointer_; }

    // ---- Axis and geometry ---------------------------------------------------------------
    double viewportWidth() const { return viewportWidth_; }
    void setViewportWidth(double width);
    // As last set; readers use clampedScrollX.
    double scrollX() const { return scrollX_; }
    double clampedScrollX() const;
    // The output duration the axis shows: frozen at the drag's start while a slice edge or
    // trim edge is dragged.
    double effectiveOutputDuration() const;
    double contentWidth() const { return contentWidth(viewModel_.selection().timelineVisibleSeconds()); }
    double contentWidth(std::optional<double> visibleSeconds) const;
    // The axis the playheads stand on, which their time labels read.
    TimeRuler playheadRuler() const { return {effectiveOutputDuration(), contentWidth(), std::nullopt}; }
    double keptTimeAtX(double x, double width) const;
    TimelineHitTarget hitTest(double x, double y, double width) const;
    // Moves the preview to a kept time.
    void seekToKeptTime(double keptTime);
    // Where the main playhead is drawn: at the anchor while hover scrubbing or dragging.
    double playheadKeptTime() const;
    // The visible part of the content as a hit area: x from clampedScrollX, one viewport wide.
    bool isInViewport(TimelinePoint point) const;

    // ---- Pointer input -------------------------------------------------------------------
    // The pointer over the content at `location`, or gone from it (none).
    void handleHover(std::optional<TimelinePoint> location, double width);
    void handleDragChanged(const TimelineDrag& drag, double width);
    void handleDragEnded(const TimelineDrag& drag, double width);
    // Deletes the selected zoom frame, else the selected slice unless it is the last one.
    void deleteSelection();
    // A horizontal scroll by `delta` points (positive moves toward the start); false when
    // the whole output is visible and the event should go on to others.
    bool handleScroll(double delta);
    // A wheel event: the larger axis scrolls; a classic wheel without precise deltas
    // counts `wheelLinePoints` per unit.
    bool handleWheel(double deltaX, double deltaY, bool precise);
    // A pinch by magnification m: the visible seconds are divided by e^m.
    void handleMagnify(double magnification);
    void scrollToKeepPlayheadVisible();

signals:
    // The interaction state or the scroll offset changed: redraw.
    void changed();
    void pointerChanged(tavren::TimelinePointer pointer);

private:
    using Kind = TimelineHitTarget::Kind;

    void viewModelChanged(EditorViewModel::Field field);
    void keepAnchorThroughSliceChange(const KeptAxis& before, const KeptAxis& after);
    void keepPlayheadOnZoomChange(std::optional<double> before, std::optional<double> after);
    void followPlayhead(double keptTime);
    void updateCursor(const TimelineHitTarget& target);
    void setPointer(TimelinePointer pointer);
    void beginDrag(const TimelineDrag& drag, double width);
    void finishSegmentResize(Uuid id, const TimelineDrag& drag, double keptTime);
    // A press that moved less than the click distance on both axes.
    static bool isClick(const TimelineDrag& drag);
    // Puts the zoom frames back as they were when the drag began, exactly.
    void restoreZoomFrames();
    void clickSeek(double keptTime);
    // The kept length at normal speed (the content length without slices).
    double keptLength() const;
    // A new zoom frame's length, shortened to end where the next frame starts.
    double lengthBeforeNextFrame(double start, double length) const;

    // Emits changed() when the interaction state or the scroll offset differ at its end.
    class Notifier;

    EditorViewModel& viewModel_;
    TimelineInteractionState interaction_;
    double viewportWidth_ = 0;
    double scrollX_ = 0;
    TimelinePointer pointer_ = TimelinePointer::arrow;
    // The zoom frames when a zoom frame drag began, for a click to put back.
    std::optional<SharedList<ZoomKeyframe>> zoomFramesBeforeDrag_;
    // What the view model held at its last announcement, for the reactions to changes.
    std::shared_ptr<const KeptAxis> seenKeptAxis_;
    std::optional<double> seenVisibleSeconds_;
    double seenKeptTime_ = 0;
};

} // namespace tavren
