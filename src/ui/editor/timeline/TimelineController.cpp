// The axis, the hit test, the preview seek and the reactions to the view model's changes.

#include "ui/editor/timeline/TimelineController.h"

#include "rendering/TimeAxes.h"
#include "rendering/TimelineAxis.h"
#include "ui/editor/timeline/TimelineControllerNotifier.h"
#include "ui/editor/timeline/TimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

// Whatever is not an edge becomes `body`, SegmentHitZone::none included, so callers must rule out
// a miss first.
TimelineHitTarget::Kind edgeKind(SegmentHitZone zone, TimelineHitTarget::Kind start, TimelineHitTarget::Kind end,
                                 TimelineHitTarget::Kind body)
{
    return zone == SegmentHitZone::startEdge ? start : zone == SegmentHitZone::endEdge ? end : body;
}

} // namespace

TimelineController::TimelineController(EditorViewModel& viewModel, QObject* parent)
    : QObject(parent), viewModel_(viewModel)
{
    // Comes before the seen values are read and the signals connected, so the first slice is part
    // of the starting state and not a change to react to.
    viewModel_.ensureDefaultSegment();
    seenKeptAxis_ = viewModel_.sliceTimeline().sharedKeptAxis();
    seenVisibleSeconds_ = viewModel_.timelineVisibleSeconds();
    seenKeptTime_ = viewModel_.currentKeptTime();
    for (const auto group : {&EditorViewModel::projectChanged, &EditorViewModel::slicesChanged,
                             &EditorViewModel::playbackChanged, &EditorViewModel::playheadChanged}) {
        connect(&viewModel_, group, this, &TimelineController::viewModelChanged);
    }
}

void TimelineController::setViewportWidth(double width)
{
    // Must be declared before the first change: the notifier copies the state when it is built and
    // compares it when the function returns, by whichever path.
    Notifier notify(*this);
    viewportWidth_ = std::max(width, 0.0);
}

double TimelineController::clampedScrollX() const
{
    // Content no wider than the viewport gives 0. With 2000 points of content, a viewport of 800
    // and a stored offset of 1500 the result is 1200, while scrollX_ itself stays as it was.
    return std::max(0.0, std::min(scrollX_, contentWidth() - viewportWidth_));
}

double TimelineController::effectiveOutputDuration() const
{
    // With the live duration, trimming an edge would rescale the axis under the pointer and the
    // same x would mean another time. beginDrag() records the frozen value.
    return interaction_.isDraggingHandle() ? interaction_.dragStartOutputDuration : viewModel_.outputDuration();
}

double TimelineController::contentWidth(std::optional<double> visibleSeconds) const
{
    const double duration = effectiveOutputDuration();
    // A viewport of 800 points showing 20 s of a 60 s output makes the content 2400 points wide.
    // No value, zero or less, or a span as long as the output makes the content fit the viewport.
    if (visibleSeconds && *visibleSeconds > 0 && *visibleSeconds < duration) {
        return viewportWidth_ * duration / *visibleSeconds;
    }
    return viewportWidth_;
}

double TimelineController::keptTimeAtX(double x, double width) const
{
    // A pointer dragged past either end of the content reads as that end, and a width of zero
    // reads as the start.
    const double output = width > 0 ? std::clamp(x / width, 0.0, 1.0) * effectiveOutputDuration() : 0.0;
    return viewModel_.sliceTimeline().keptTimeForOutputTime(output);
}

TimelineHitTarget TimelineController::hitTest(double x, double y, double width) const
{
    const double kept = keptTimeAtX(x, width);
    const double duration = effectiveOutputDuration();
    const std::vector<VideoSegment>& sorted = viewModel_.sliceTimeline().sorted();
    const SharedList<ZoomKeyframe>& frames = viewModel_.zoomKeyframes();
    const double zoomLaneTop = rulerHeight + timelineHeight;

    if (y < rulerHeight) {
        return {Kind::ruler, std::nullopt};
    }
    if (viewModel_.isSliceModeEnabled()) {
        if (y >= zoomLaneTop) {
            // Both ends count as inside, so at a time shared by two frames the one earlier in the
            // list is taken.
            const auto under = std::find_if(frames.begin(), frames.end(), [&](const ZoomKeyframe& frame) {
                return frame.startTime <= kept && kept <= frame.endTime;
            });
            return {Kind::sliceZoom, under == frames.end() ? std::nullopt : std::optional(under->id)};
        }
        return {Kind::sliceMode, std::nullopt};
    }
    if (y < zoomLaneTop) {
        if (sorted.empty()) {
            return {};
        }
        if (sorted.size() == 1) {
            // A lone slice fills the content, so its edges act as trim handles within 16 points of
            // either end. They carry no id; the drag code takes the first slice instead. On
            // content too narrow for both zones the start wins.
            if (x <= handleHitZone) {
                return {Kind::trimStartHandle, std::nullopt};
            }
            if (x >= width - handleHitZone) {
                return {Kind::trimEndHandle, std::nullopt};
            }
            return {Kind::segmentBody, sorted.front().id};
        }
        const SegmentHit hit = segmentEdgeHitTest(segmentDisplayRanges(sorted, width, duration), x);
        return hit.zone == SegmentHitZone::none
                   ? TimelineHitTarget{}
                   : TimelineHitTarget{edgeKind(hit.zone, Kind::segmentStartHandle, Kind::segmentEndHandle, Kind::segmentBody),
                                       sorted[hit.index].id};
    }

    const double band = y - zoomLaneTop;
    if (band < zoomBarTop || band > zoomBarBottom) {
        return {};
    }
    // The hit's index is used on `frames`, so this list must keep one range per frame in the same
    // order, just as the slice ranges above must match `sorted`.
    const std::vector<HorizontalExtent> ranges = zoomFrameRanges(sorted, frames, width, duration);
    const SegmentHit hit = segmentEdgeHitTest(ranges, x);
    if (hit.zone != SegmentHitZone::none) {
        return {edgeKind(hit.zone, Kind::zoomFrameStartHandle, Kind::zoomFrameEndHandle, Kind::zoomFrameBody),
                frames[hit.index].id};
    }
    // An edge can be grabbed a little outside its bar.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Reached only when no bar was hit directly, so a bar under the pointer wins over a
        // neighbour's edge. Among edges in reach, the earlier frame wins, and its start before its
        // end.
        if (std::abs(x - ranges[i].left) <= handleHitZone) {
            return {Kind::zoomFrameStartHandle, frames[i].id};
        }
        if (std::abs(x - ranges[i].right) <= handleHitZone) {
            return {Kind::zoomFrameEndHandle, frames[i].id};
        }
    }
    if (viewModel_.canAddZoom(kept)) {
        return {Kind::zoomEmptySpace, std::nullopt};
    }
    return {};
}

void TimelineController::seekToKeptTime(double keptTime)
{
    // Goes by way of content time because the player may run on ranges of its own; when it has
    // them, the position is counted along those ranges instead.
    const double content = viewModel_.sliceTimeline().contentTimeForKeptTime(keptTime);
    const std::optional<std::vector<TimeRange>>& playerRanges = viewModel_.playerRanges();
    viewModel_.seek(playerRanges ? keptTimeForSourceTime(*playerRanges, content) : content);
}

double TimelineController::playheadKeptTime() const
{
    const bool sliceMode = viewModel_.isSliceModeEnabled();
    // A drag shows the time under the pointer. Plain hovering shows the anchor, although the
    // preview has been sought elsewhere, so the playhead marks where leaving will return to. In
    // slice mode, and when hovering during playback, the current time is used.
    if (interaction_.isDragging && !sliceMode) {
        return interaction_.hoverTime.value_or(interaction_.anchorTime);
    }
    if (interaction_.isHovering && !viewModel_.isPlaying() && !sliceMode) {
        return interaction_.anchorTime;
    }
    return viewModel_.currentKeptTime();
}

bool TimelineController::isInViewport(TimelinePoint point) const
{
    const double left = clampedScrollX();
    return point.x >= left && point.x < left + viewportWidth_ && point.y >= 0 && point.y < totalHeight;
}

double TimelineController::keptLength() const
{
    return viewModel_.videoSegments().empty() ? viewModel_.project().sourceDuration() : viewModel_.displayDuration();
}

void TimelineController::viewModelChanged(EditorViewModel::Field field)
{
    using Field = EditorViewModel::Field;
    Notifier notify(*this);
    switch (field) {
    case Field::videoSegments: {
        // Takes the old axis out before the new one is stored, and keeps it alive while the anchor
        // is translated from one to the other.
        const std::shared_ptr<const KeptAxis> before = std::move(seenKeptAxis_);
        seenKeptAxis_ = viewModel_.sliceTimeline().sharedKeptAxis();
        keepAnchorThroughSliceChange(*before, *seenKeptAxis_);
        break;
    }
    case Field::isPlaying:
        // Runs on starting and on stopping, so a pause under a resting pointer leaves the anchor
        // where playback stopped.
        interaction_.anchorTime = viewModel_.currentKeptTime();
        break;
    case Field::timelineVisibleSeconds: {
        const std::optional<double> before = seenVisibleSeconds_;
        seenVisibleSeconds_ = viewModel_.timelineVisibleSeconds();
        keepPlayheadOnZoomChange(before, seenVisibleSeconds_);
        break;
    }
    default:
        break;
    }
    // A slice edit can shift the playhead's kept time without a currentTime announcement, so both
    // fields are checked. The comparison keeps the view from following a playhead that has not
    // moved.
    if (field == Field::videoSegments || field == Field::currentTime) {
        const double kept = viewModel_.currentKeptTime();
        if (kept != seenKeptTime_) {
            seenKeptTime_ = kept;
            followPlayhead(kept);
        }
    }
}

void TimelineController::keepAnchorThroughSliceChange(const KeptAxis& before, const KeptAxis& after)
{
    // The anchor keeps its place in the recording when slices are cut, trimmed or deleted.
    interaction_.anchorTime = after.keptTime(before.contentTime(interaction_.anchorTime));
}

} // namespace tavren
