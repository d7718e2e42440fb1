// Scrolling, pinching and keeping the playhead in view.

#include "ui/editor/timeline/TimelineController.h"

#include "rendering/TimeAxes.h"
#include "ui/editor/timeline/TimelineControllerNotifier.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

// Within this many points of the viewport's right edge the playhead counts as leaving it.
constexpr double rightEdgeMargin = 20;
// A playhead brought back into view stands this fraction of the viewport from its left.
constexpr double followPosition = 0.1;

} // namespace

bool TimelineController::handleScroll(double delta)
{
    Notifier notify(*this);
    const double width = contentWidth();
    if (width <= viewportWidth_) {
        return false;
    }
    const double old = clampedScrollX();
    scrollX_ = std::max(0.0, std::min(width - viewportWidth_, old - delta));
    // The pointer stands still on screen, so a different content point is under it now.
    if (interaction_.hoverLocation && !interaction_.isDragging) {
        const TimelinePoint under{interaction_.hoverLocation->x + scrollX_ - old, interaction_.hoverLocation->y};
        handleHover(under, width);
    }
    return true;
}

bool TimelineController::handleWheel(double deltaX, double deltaY, bool precise)
{
    const double delta = std::abs(deltaX) > std::abs(deltaY) ? deltaX : deltaY;
    return handleScroll(precise ? delta : delta * wheelLinePoints);
}

void TimelineController::handleMagnify(double magnification)
{
    const double total = viewModel_.outputDuration();
    if (!(total > narrowestVisibleSeconds)) {
        viewModel_.selection().setTimelineVisibleSeconds(std::nullopt);
        return;
    }
    const double visible = viewModel_.selection().timelineVisibleSeconds().value_or(total);
    const double proposed = visible / std::exp(magnification);
    if (proposed < total) {
        viewModel_.selection().setTimelineVisibleSeconds(std::max(proposed, narrowestVisibleSeconds));
    } else {
        viewModel_.selection().setTimelineVisibleSeconds(std::nullopt);
    }
}

namespace {

// The playhead's place as a fraction of the output.
double playheadFraction(const EditorViewModel& viewModel, double duration)
{
    if (!(duration > 0)) {
        return 0;
    }
    return viewModel.sliceTimeline().outputTime(viewModel.currentKeptTime()) / duration;
}

} // namespace

void TimelineController::keepPlayheadOnZoomChange(std::optional<double> before, std::optional<double> after)
{
    const double oldWidth = contentWidth(before);
    const double newWidth = contentWidth(after);
    const double offset = std::max(0.0, std::min(scrollX_, oldWidth - viewportWidth_));
    const double fraction = playheadFraction(viewModel_, effectiveOutputDuration());
    const double playheadX = fraction * oldWidth - offset;
    // The playhead keeps its place on screen when it was visible, else the middle does.
    const double anchor = (playheadX >= 0 && playheadX <= viewportWidth_) || oldWidth <= 0
                              ? fraction
                              : (viewportWidth_ * 0.5 + offset) / oldWidth;
    scrollX_ = std::max(0.0, std::min(newWidth - viewportWidth_, newWidth * anchor - (oldWidth * anchor - offset)));
}

void TimelineController::scrollToKeepPlayheadVisible()
{
    Notifier notify(*this);
    const double width = contentWidth();
    if (width <= viewportWidth_) {
        return;
    }
    const double x = width * playheadFraction(viewModel_, effectiveOutputDuration());
    const double offset = clampedScrollX();
    if (x < offset || x > offset + viewportWidth_ - rightEdgeMargin) {
        scrollX_ = std::max(0.0, std::min(width - viewportWidth_, x - followPosition * viewportWidth_));
    }
}

void TimelineController::followPlayhead(double keptTime)
{
    // Scrubbing and drags move the preview without scrolling; so does a click, which set
    // the anchor to the time it sought.
    const bool follow = !interaction_.isHovering && !interaction_.isDragging &&
                        std::abs(keptTime - interaction_.anchorTime) > 0.001;
    if (viewModel_.isPlaying() || follow) {
        scrollToKeepPlayheadVisible();
    }
}

} // namespace tavren
