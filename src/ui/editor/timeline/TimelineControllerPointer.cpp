// Hover scrubbing, pointer shapes, drags, clicks and deletion.

#include "ui/editor/timeline/TimelineController.h"

#include "rendering/TimeAxes.h"
#include "rendering/TimelineAxis.h"
#include "ui/editor/timeline/TimelineControllerNotifier.h"
#include "ui/editor/timeline/TimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace tavren {

void TimelineController::handleHover(std::optional<TimelinePoint> location, double width)
{
    Notifier notify(*this);
    const bool playing = viewModel_.isPlaying();
    // Playback, a drag and slice mode each keep hovering from seeking; the hover state and the
    // pointer shape are still updated.
    const bool scrubs = !playing && !interaction_.isDragging && !viewModel_.selection().isSliceModeEnabled();
    if (!location) {
        // A second leave without an enter in between must not seek back to an old anchor.
        if (!interaction_.isHovering) {
            return;
        }
        // Undoes the scrub by returning the preview to the anchor. When hovering was not allowed
        // to seek, the preview is left where it is.
        if (scrubs) {
            seekToKeptTime(interaction_.anchorTime);
        }
        interaction_.isHovering = false;
        interaction_.hoverLocation.reset();
        interaction_.hoverTime.reset();
        interaction_.hoveredTarget = {};
        setPointer(TimelinePointer::arrow);
        return;
    }
    // While playing the anchor follows the playhead, so leaving returns to where it is.
    if (!interaction_.isHovering || playing) {
        interaction_.anchorTime = viewModel_.currentKeptTime();
    }
    interaction_.isHovering = true;
    interaction_.hoverLocation = location;
    const double kept = keptTimeAtX(location->x, width);
    interaction_.hoverTime = kept;
    interaction_.hoveredTarget = hitTest(location->x, location->y, width);
    updateCursor(interaction_.hoveredTarget);
    if (scrubs) {
        seekToKeptTime(kept);
    }
}

void TimelineController::updateCursor(const TimelineHitTarget& target)
{
    switch (target.kind) {
    case Kind::segmentStartHandle:
    case Kind::segmentEndHandle:
    case Kind::zoomFrameStartHandle:
    case Kind::zoomFrameEndHandle:
    case Kind::trimStartHandle:
    case Kind::trimEndHandle:
        setPointer(TimelinePointer::resizeLeftRight);
        break;
    case Kind::zoomFrameBody:
        setPointer(TimelinePointer::openHand);
        break;
    case Kind::zoomEmptySpace:
        setPointer(TimelinePointer::crosshair);
        break;
    case Kind::sliceZoom:
    case Kind::sliceMode:
        setPointer(TimelinePointer::scissors);
        break;
    case Kind::segmentBody:
    case Kind::none:
    case Kind::ruler:
        setPointer(TimelinePointer::arrow);
        break;
    }
}

void TimelineController::setPointer(TimelinePointer pointer)
{
    // Hovering calls this on each move, so the signal is sent only when the shape differs.
    if (pointer_ != pointer) {
        pointer_ = pointer;
        emit pointerChanged(pointer);
    }
}

bool TimelineController::isClick(const TimelineDrag& drag)
{
    // Compares the press point with the present one, not the path between them: a drag that comes
    // back to within 2 points counts as a click. Exactly 2 points on either axis is already a
    // drag.
    return maxClickMovement > std::abs(drag.translationWidth()) && maxClickMovement > std::abs(drag.translationHeight());
}

void TimelineController::beginDrag(const TimelineDrag& drag, double width)
{
    TimelineInteractionState& state = interaction_;
    state.isDragging = true;
    // Uses the press point, not the present location, since the pointer may have left a narrow
    // handle by the time the first move arrives. The target then stays fixed for the whole drag.
    state.draggedTarget = hitTest(drag.startLocation.x, drag.startLocation.y, width);
    state.dragStartX = drag.startLocation.x;
    state.dragStartDisplayDuration = keptLength();
    // Read from the view model directly, because effectiveOutputDuration() returns this very field
    // while a handle is dragged.
    state.dragStartOutputDuration = viewModel_.outputDuration();
    zoomFramesBeforeDrag_.reset();

    const SharedList<VideoSegment>& segments = viewModel_.videoSegments();
    const TimelineHitTarget& target = state.draggedTarget;
    if (target.isZoomFrame()) {
        const SharedList<ZoomKeyframe>& frames = viewModel_.zoomKeyframes();
        const auto frame = std::find_if(frames.begin(), frames.end(), [&](const auto& f) { return f.id == target.id; });
        if (frame != frames.end()) {
            state.dragStartTime = frame->startTime;
            state.dragStartEndTime = frame->endTime;
            // Kept so that restoreZoomFrames() can undo the tiny moves of a press that turns out
            // to be a click.
            zoomFramesBeforeDrag_ = frames;
        }
    } else if (target.isSegmentEdge() || target.isTrimEdge()) {
        // Has to be stored before the drag's first edit; finishSegmentResize() later cancels or
        // commits the resize.
        viewModel_.selection().setSegmentsBeforeResize(segments);
        // Trim targets have no id, as they exist only for a single slice, so the first slice is
        // meant. An empty list gives end() and leaves the start times untouched.
        const auto slice = target.isTrimEdge()
                               ? segments.begin()
                               : std::find_if(segments.begin(), segments.end(), [&](const auto& s) { return s.id == target.id; });
        if (slice != segments.end()) {
            state.dragStartTime = slice->startTime;
            state.dragStartEndTime = slice->endTime;
        }
    }
}

void TimelineController::handleDragChanged(const TimelineDrag& drag, double width)
{
    Notifier notify(*this);
    const double kept = keptTimeAtX(drag.location.x, width);
    // There is no separate call for the press: the first move starts the drag and is then handled
    // like the later ones.
    if (!interaction_.isDragging) {
        beginDrag(drag, width);
    }
    // Measured from the press and applied to the times stored at the drag's start, not to the
    // current ones. Steps therefore do not add up rounding errors, and moving back to the press
    // point gives the original time again.
    const double dx = drag.location.x - interaction_.dragStartX;
    // Read after beginDrag(), so that an edge drag uses the frozen duration from its first move
    // on.
    const double duration = effectiveOutputDuration();
    const TimelineHitTarget target = interaction_.draggedTarget;
    const SharedList<VideoSegment>& segments = viewModel_.videoSegments();
    const std::vector<VideoSegment>& sorted = viewModel_.sliceTimeline().sorted();
    const TimelineAxis axis{{}, width, duration};
    // Points stand for output time, so the slice's speed is needed to turn them into source time.
    // No id means the first slice, and a slice that cannot be found counts as normal speed.
    auto speedOf = [&](const std::optional<Uuid>& id) {
        const auto slice = id ? std::find_if(segments.begin(), segments.end(), [&](const auto& s) { return s.id == *id; })
                              : segments.begin();
        return slice == segments.end() ? SegmentSpeed::x1 : slice->speed;
    };

    switch (target.kind) {
    case Kind::segmentBody:
    case Kind::none:
    case Kind::ruler:
    case Kind::zoomEmptySpace:
        // Dragging over these places scrubs; playheadKeptTime() reads hoverTime during a drag, so
        // the playhead goes along.
        interaction_.hoverTime = kept;
        seekToKeptTime(kept);
        break;
    case Kind::sliceZoom:
    // Cuts are made on release, so moving before that changes nothing.
    case Kind::sliceMode:
        break;
    case Kind::segmentStartHandle:
        viewModel_.setSegmentStart(*target.id, interaction_.dragStartTime + axis.sourceDuration(dx, speedOf(target.id)));
        break;
    case Kind::segmentEndHandle:
        viewModel_.setSegmentEnd(*target.id, interaction_.dragStartEndTime + axis.sourceDuration(dx, speedOf(target.id)));
        break;
    case Kind::trimStartHandle:
        if (!segments.empty()) {
            // A copy, because the call below edits the slices that `segments` refers to.
            const VideoSegment first = segments.front();
            viewModel_.setSegmentStart(first.id, interaction_.dragStartTime + axis.sourceDuration(dx, first.speed));
        }
        break;
    case Kind::trimEndHandle:
        if (!segments.empty()) {
            const VideoSegment first = segments.front();
            viewModel_.setSegmentEnd(first.id, interaction_.dragStartEndTime + axis.sourceDuration(dx, first.speed));
        }
        break;
    case Kind::zoomFrameBody: {
        const double length = interaction_.dragStartEndTime - interaction_.dragStartTime;
        const double moved = zoomDragTime(sorted, interaction_.dragStartTime, width, duration, dx);
        // The length stays fixed and the start is held within the kept length. A 3 s frame on 20 s
        // that is moved to 18.5 stops at 17, and one moved to -1 stops at 0.
        const double start = std::max(0.0, std::min(keptLength() - length, moved));
        viewModel_.updateZoomKeyframe(*target.id, start, start + length);
        break;
    }
    case Kind::zoomFrameStartHandle:
        viewModel_.updateZoomKeyframe(*target.id, zoomDragTime(sorted, interaction_.dragStartTime, width, duration, dx),
                                      std::nullopt);
        break;
    case Kind::zoomFrameEndHandle:
        viewModel_.updateZoomKeyframe(*target.id, std::nullopt,
                                      zoomDragTime(sorted, interaction_.dragStartEndTime, width, duration, dx));
        break;
    }
}

void TimelineController::finishSegmentResize(Uuid id, const TimelineDrag& drag, double keptTime)
{
    // Even a click may have shifted the edge by a point, so the resize is cancelled before the
    // slice is selected. Only a real drag reaches the commits.
    if (isClick(drag)) {
        viewModel_.cancelSegmentResize();
        viewModel_.selection().selectSegment(id);
        clickSeek(keptTime);
        return;
    }
    viewModel_.commitSegmentResize();
    viewModel_.commitEditorChange();
}

void TimelineController::restoreZoomFrames()
{
    // Compares first, so that a click that moved nothing does not set the frames again.
    if (zoomFramesBeforeDrag_ && *zoomFramesBeforeDrag_ != viewModel_.zoomKeyframes()) {
        viewModel_.setZoomKeyframes(*zoomFramesBeforeDrag_);
    }
    zoomFramesBeforeDrag_.reset();
}

void TimelineController::clickSeek(double keptTime)
{
    // The anchor first, so that leaving afterwards returns to the clicked time.
    interaction_.anchorTime = keptTime;
    seekToKeptTime(keptTime);
}

double TimelineController::lengthBeforeNextFrame(double start, double length) const
{
    // The proposal may pass the free room by a hair (exactly 80 points counts), and a
    // frame that touches the next one by a rounding error would be refused as overlapping.
    const SharedList<ZoomKeyframe>& frames = viewModel_.zoomKeyframes();
    // Takes the first match in list order, so it finds the nearest following frame only while the
    // list is ascending by start time.
    const auto next = std::find_if(frames.begin(), frames.end(), [&](const auto& f) { return f.startTime > start; });
    if (next != frames.end()) {
        while (length > 0 && start + length > next->startTime) {
            // Shrinks by the smallest step a double allows. That is quick only for a rounding
            // error, so callers must cap the length at the free room beforehand, as
            // handleDragEnded() does.
            length = std::nextafter(length, 0.0);
        }
    }
    return length;
}

// Relies on handleDragChanged() having run at least once for this press, since that is what fills
// in draggedTarget. The target decides what the release means, wherever the pointer has gone
// since.
void TimelineController::handleDragEnded(const TimelineDrag& drag, double width)
{
    Notifier notify(*this);
    const double kept = keptTimeAtX(drag.location.x, width);
    const double duration = effectiveOutputDuration();
    const TimelineHitTarget target = interaction_.draggedTarget;
    const SharedList<VideoSegment>& segments = viewModel_.videoSegments();

    switch (target.kind) {
    case Kind::segmentBody:
        // Applies to clicks and longer drags alike: the slice that was pressed is selected, and
        // the preview stays at the release point.
        viewModel_.selection().selectSegment(*target.id);
        clickSeek(kept);
        break;
    case Kind::segmentStartHandle:
    case Kind::segmentEndHandle:
        finishSegmentResize(*target.id, drag, kept);
        break;
    case Kind::trimStartHandle:
    case Kind::trimEndHandle:
        if (!segments.empty()) {
            finishSegmentResize(segments.front().id, drag, kept);
        }
        break;
    case Kind::zoomFrameBody:
    case Kind::zoomFrameStartHandle:
    case Kind::zoomFrameEndHandle:
        // A click leaves the frame exactly where it was and records nothing.
        if (isClick(drag)) {
            restoreZoomFrames();
            viewModel_.selection().selectZoomKeyframe(*target.id);
            clickSeek(kept);
        } else {
            // Moving a whole frame also selects it and seeks to the release point; resizing one by
            // an edge leaves selection and anchor alone.
            if (target.kind == Kind::zoomFrameBody) {
                viewModel_.selection().selectZoomKeyframe(*target.id);
                clickSeek(kept);
            }
            viewModel_.commitEditorChange();
        }
        zoomFramesBeforeDrag_.reset();
        break;
    case Kind::sliceZoom:
        // No id means the press hit no frame. A split that is refused must not leave an undo step.
        if (target.id && viewModel_.splitZoomKeyframe(*target.id, kept)) {
            viewModel_.commitEditorChange();
        }
        break;
    case Kind::sliceMode:
        // Slices are split in content time, so the kept time under the pointer is converted first.
        viewModel_.splitSegment(viewModel_.sliceTimeline().contentTimeForKeptTime(kept));
        viewModel_.commitEditorChange();
        break;
    case Kind::none:
    case Kind::ruler:
        clickSeek(kept);
        break;
    case Kind::zoomEmptySpace:
        // Asked again because the pointer may have been released away from the free spot it
        // pressed.
        if (viewModel_.canAddZoom(kept)) {
            const double room = viewModel_.availableZoomDuration(kept);
            if (const std::optional<double> length =
                    minimumZoomBarDuration(viewModel_.sliceTimeline().sorted(), kept, room, width, duration)) {
                // The proposed length is capped at the room first, which leaves
                // lengthBeforeNextFrame() only a rounding error to remove.
                viewModel_.addZoomKeyframe(kept, lengthBeforeNextFrame(kept, std::min(*length, room)));
                viewModel_.commitEditorChange();
            }
        }
        break;
    }

    // Cleared before the hit test below, so that the pointer shape is judged on the live axis and
    // not on the one frozen for the drag.
    interaction_.isDragging = false;
    interaction_.draggedTarget = {};
    if (interaction_.isHovering) {
        updateCursor(hitTest(drag.location.x, drag.location.y, width));
    } else {
        setPointer(TimelinePointer::arrow);
    }
}

void TimelineController::deleteSelection()
{
    Notifier notify(*this);
    // A selected zoom frame goes first and ends the call, so one key press never removes a frame
    // and a slice together.
    if (const std::optional<Uuid> frame = viewModel_.selection().zoomKeyframeId()) {
        viewModel_.deleteZoomKeyframe(*frame);
        viewModel_.selection().setZoomKeyframeId(std::nullopt);
        viewModel_.selection().showPreviousPanel();
        viewModel_.commitEditorChange();
        return;
    }
    const std::optional<Uuid> slice = viewModel_.selection().segmentId();
    // The last slice stays, because the timeline is built on having at least one.
    if (slice && viewModel_.videoSegments().size() >= 2) {
        viewModel_.deleteSegment(*slice);
        viewModel_.selection().setSegmentId(std::nullopt);
        viewModel_.selection().showPreviousPanel();
        viewModel_.commitEditorChange();
    }
}

} // namespace tavren
