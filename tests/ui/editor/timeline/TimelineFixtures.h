#pragma once
// A timeline controller over a view model wired to fake players, so that every preview
// seek can be read back; the undo history starts from the state the test set up.

#include "../../../editor/EditorFixtures.h"
#include "ui/editor/timeline/TimelineController.h"

#include <memory>

namespace tavren::test {

struct Timeline : Editor {
    std::unique_ptr<TimelineController> controller;
    using Kind = TimelineHitTarget::Kind;

    // A recording of `length` seconds with these slices and zoom frames, on a viewport of
    // `viewport` points that shows the whole output.
    explicit Timeline(double length, std::vector<VideoSegment> slices = {}, std::vector<ZoomKeyframe> frames = {},
                      double viewport = 1000)
    {
        setRecording(length);
        attachPlayers();
        model.setVideoSegments(std::move(slices));
        model.setZoomKeyframes(std::move(frames));
        controller = std::make_unique<TimelineController>(model);
        controller->setViewportWidth(viewport);
        model.document().commitWithoutStep();
        forget();
    }

    TimelineController& timeline() { return *controller; }
    double width() const { return controller->contentWidth(); }
    TimelineHitTarget hit(double x, double y) const { return controller->hitTest(x, y, width()); }
    std::size_t undoSteps() { return model.document().undoStepCount(); }
    // The last preview seek, in player seconds; none when nothing was sought.
    std::optional<double> lastSeek() const
    {
        return screen->seeks.empty() ? std::nullopt : std::optional(screen->seeks.back().time);
    }

    void press(TimelinePoint at) { drag_ = {at, at}; controller->handleDragChanged(drag_, width()); }
    void moveTo(TimelinePoint at)
    {
        drag_.location = at;
        controller->handleDragChanged(drag_, width());
    }
    void release() { controller->handleDragEnded(drag_, width()); }
    void release(TimelinePoint at)
    {
        moveTo(at);
        controller->handleDragEnded(drag_, width());
    }
    void click(TimelinePoint at)
    {
        press(at);
        release();
    }
    void drag(TimelinePoint from, TimelinePoint to)
    {
        press(from);
        release(to);
    }
    void hover(TimelinePoint at) { controller->handleHover(at, width()); }
    void leave() { controller->handleHover(std::nullopt, width()); }

    const VideoSegment& sliceAt(std::size_t i) const { return model.videoSegments().at(i); }
    const ZoomKeyframe& frameAt(std::size_t i) const { return model.zoomKeyframes().at(i); }

private:
    TimelineDrag drag_;
};

// Lane heights: ruler 0-30, slices 30-80, zoom lane 80-140 with its bars at 88-128.
inline constexpr double sliceLaneY = 55;
inline constexpr double zoomBarY = 108;
inline constexpr double rulerY = 15;

} // namespace tavren::test
