// Zoom-frame editing.

#include "editor/EditorViewModel.h"

#include "models/AnalyticsService.h"
#include "rendering/TimeAxes.h"

#include <algorithm>
#include <cmath>

namespace tavren {
namespace {

// Given to new frames and restored by resetZoomKeyframeLevel.
constexpr double defaultFrameLevel = 1.5;
// Least length addZoomKeyframe accepts, measured after the frame's end has been cut to the kept
// content.
constexpr double shortestNewFrame = 0.1;
// Least length of each half of a split, and the length at which dragging one edge stops shrinking
// a frame.
constexpr double shortestFramePart = 0.5;

} // namespace

std::optional<ZoomKeyframe> EditorViewModel::selectedZoomKeyframe() const
{
    const std::optional<Uuid> selected = selection_.zoomKeyframeId();
    if (!selected) {
        return std::nullopt;
    }
    const std::optional<std::size_t> index = zoomKeyframeIndex(*selected);
    return index ? std::optional(zoomKeyframes()[*index]) : std::nullopt;
}

void EditorViewModel::setZoomKeyframeLevel(const Uuid& id, double level)
{
    if (const std::optional<std::size_t> index = zoomKeyframeIndex(id)) {
        editZoomKeyframe(*index, [&](ZoomKeyframe& frame) { frame.zoomLevel = level; });
    }
}

void EditorViewModel::resetZoomKeyframeLevel(const Uuid& id) { setZoomKeyframeLevel(id, defaultFrameLevel); }

void EditorViewModel::applyZoomLevelToAllKeyframes(const Uuid& id)
{
    const std::optional<std::size_t> index = zoomKeyframeIndex(id);
    if (!index) {
        return;
    }
    // Copied before the loop, since the edits below change the list it is read from.
    const double level = zoomKeyframes()[*index].zoomLevel;
    const std::size_t count = zoomKeyframes().size();
    // The size is read again on each pass, so the index stays in range should an edit shorten the
    // list, while count limits the passes should it grow.
    for (std::size_t i = 0; i < count && i < zoomKeyframes().size(); ++i) {
        editZoomKeyframe(i, [&](ZoomKeyframe& frame) { frame.zoomLevel = level; });
    }
}

// A disabled frame stays in the list and still takes up its span: canAddZoom and addZoomKeyframe
// do not look at isDisabled.
void EditorViewModel::toggleZoomKeyframeDisabled(const Uuid& id)
{
    if (const std::optional<std::size_t> index = zoomKeyframeIndex(id)) {
        editZoomKeyframe(*index, [](ZoomKeyframe& frame) { frame.isDisabled = !frame.isDisabled; });
    }
}

void EditorViewModel::deleteZoomKeyframe(const Uuid& id)
{
    // Only a real deletion counts as one, for the list's listeners and the usage signal.
    SharedList<ZoomKeyframe> frames = zoomKeyframes();
    if (frames.eraseIf([&](const ZoomKeyframe& frame) { return frame.id == id; }) == 0) {
        return;
    }
    // The document is changed before anything is announced, so a listener that reads the list
    // finds the frame already gone.
    document_.set(&EditorStateSnapshot::zoomKeyframes, std::move(frames));
    announce(Field::zoomKeyframes);
    zoomKeyframesDidChange();
    signal(AnalyticsEvent::zoomKeyframeDeleted);
}

// Both ends of a frame count as taken: with a frame at 2 to 4, the time 4 is refused and 4.01 is
// free.
bool EditorViewModel::canAddZoom(double keptTime) const
{
    return std::none_of(zoomKeyframes().begin(), zoomKeyframes().end(), [&](const ZoomKeyframe& frame) {
        return frame.startTime <= keptTime && keptTime <= frame.endTime;
    });
}

// Room from keptTime to the next frame or the kept end, whichever comes first. With frames at 2 to
// 4 and 8 to 9 and content ending at 10, time 5 has 3 and time 9.5 has 0.5. A frame that covers
// keptTime is not considered, and a time past the kept end gives a negative result.
double EditorViewModel::availableZoomDuration(double keptTime) const
{
    const double end = keptEnd();
    // Taking the first match as the nearest frame relies on the list being in start order.
    const auto next = std::find_if(zoomKeyframes().begin(), zoomKeyframes().end(),
                                   [&](const ZoomKeyframe& frame) { return frame.startTime > keptTime; });
    return (next == zoomKeyframes().end() ? end : std::min(next->startTime, end)) - keptTime;
}

void EditorViewModel::addZoomKeyframe(double start, double duration)
{
    const double s = start < 0 || std::isnan(start) ? 0.0 : start;
    // A frame reaching past the content is shortened, not refused: with content ending at 10,
    // start 9.5 and duration 2 give 9.5 to 10. From 9.95 only 0.05 would be left, which is below
    // shortestNewFrame.
    const double e = std::min(keptEnd(), s + duration);
    // The strict comparisons let a new frame touch its neighbours without counting as an overlap.
    const bool overlaps = std::any_of(zoomKeyframes().begin(), zoomKeyframes().end(),
                                      [&](const ZoomKeyframe& frame) { return frame.endTime > s && frame.startTime < e; });
    if (overlaps || e - s < shortestNewFrame) {
        return;
    }
    ZoomKeyframe frame;
    frame.id = Uuid::random();
    frame.startTime = s;
    frame.endTime = e;
    frame.zoomLevel = defaultFrameLevel;
    SharedList<ZoomKeyframe> frames = zoomKeyframes();
    frames.push_back(frame);
    setZoomKeyframes(frames);
    // The new frame was appended at the end. Start order must be restored, because
    // updateZoomKeyframe takes list neighbours for time neighbours.
    setZoomKeyframes(sortByStartTime(frames.toVector()));
    signal(AnalyticsEvent::zoomKeyframeAdded);
}

// With both times given the frame moves and keeps the length they span; with one, only that edge
// moves and the other stays.
void EditorViewModel::updateZoomKeyframe(const Uuid& id, std::optional<double> start, std::optional<double> end)
{
    const std::optional<std::size_t> found = zoomKeyframeIndex(id);
    if (!found || (!start && !end)) {
        return;
    }
    const std::size_t i = *found;
    const ZoomKeyframe frame = zoomKeyframes()[i];
    // These pointers lead into the list itself, so each branch reads the neighbours' times before
    // its first edit.
    const ZoomKeyframe* previous = i > 0 ? &zoomKeyframes()[i - 1] : nullptr;
    const ZoomKeyframe* next = i + 1 < zoomKeyframes().size() ? &zoomKeyframes()[i + 1] : nullptr;
    // A frame already shorter than shortestFramePart may keep its length but not shrink: one of
    // 0.3 stops at 0.3, one of 3 at 0.5.
    const double minLength = std::min(frame.endTime - frame.startTime, shortestFramePart);

    if (start && end) {
        const double length = *end - *start;
        const double lower = previous ? previous->endTime : 0.0;
        const double upper = next ? next->startTime : keptEnd();
        // The frame is pushed back into the gap between its neighbours. In a gap from 4 to 10, a
        // frame of length 3 moved to 8 starts at 7. The lower bound is applied last and wins if
        // the length does not fit.
        const double s = std::max(lower, std::min(upper - length, *start));
        editZoomKeyframe(i, [&](ZoomKeyframe& f) { f.startTime = s; });
        editZoomKeyframe(i, [&](ZoomKeyframe& f) { f.endTime = s + length; });
    } else if (start) {
        double s = std::min(*start, frame.endTime - minLength);
        if (s < 0 || std::isnan(s)) {
            s = 0;
        }
        if (previous) {
            // Applied last, so the previous frame's end wins over the minimum length.
            s = std::max(s, previous->endTime);
        }
        editZoomKeyframe(i, [&](ZoomKeyframe& f) { f.startTime = s; });
    } else {
        double e = std::min(*end, keptEnd());
        // For a frame at 2 to 5, an end dragged to 1 stops at 2.5. The next frame's start is
        // applied after this and wins over it.
        e = std::max(e, frame.startTime + minLength);
        if (next) {
            e = std::min(e, next->startTime);
        }
        editZoomKeyframe(i, [&](ZoomKeyframe& f) { f.endTime = e; });
    }
}

bool EditorViewModel::splitZoomKeyframe(const Uuid& id, double keptTime)
{
    const std::optional<std::size_t> index = zoomKeyframeIndex(id);
    if (!index) {
        return false;
    }
    const ZoomKeyframe frame = zoomKeyframes()[*index];
    // Negated as a whole so that a NaN time, which fails each comparison, is refused too. A frame
    // at 2 to 5 can be split from 2.5 to 4.5.
    if (!(keptTime - frame.startTime >= shortestFramePart && frame.endTime - keptTime >= shortestFramePart)) {
        return false;
    }
    // The second half copies the level and the other settings under a new id. The first half keeps
    // the old id, so a selection of the frame now means the first half.
    ZoomKeyframe second = frame;
    second.id = Uuid::random();
    second.startTime = keptTime;
    // The first half is shortened before the second goes in, so the two do not overlap in the list
    // at any step.
    editZoomKeyframe(*index, [&](ZoomKeyframe& first) { first.endTime = keptTime; });
    document_.edit([&](EditorStateSnapshot& value) {
        // Placing it directly behind the first half keeps the list in start order without sorting.
        value.zoomKeyframes.insert(*index + 1, second);
    });
    announce(Field::zoomKeyframes);
    zoomKeyframesDidChange();
    return true;
}

} // namespace tavren
