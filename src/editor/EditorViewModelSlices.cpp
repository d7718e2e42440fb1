// Slice editing: properties, delete, the first slice, edge drags and splits. The zoom
// frames follow a change of the kept content once, when it is committed.

#include "editor/EditorViewModel.h"

#include "models/AnalyticsService.h"
#include "rendering/TimeAxes.h"

#include <algorithm>
#include <cmath>

namespace tavren {
// Sets only the id and the end. The end is sourceDuration(), which leaves out the paused spans;
// all else keeps the defaults of VideoSegment.
VideoSegment EditorViewModel::wholeContentSegment() const
{
    VideoSegment slice;
    slice.id = Uuid::random();
    slice.endTime = project_.sourceDuration();
    return slice;
}

// Looks the id up on each call instead of holding a slice, so an id whose slice is gone reads as
// no selection.
std::optional<VideoSegment> EditorViewModel::selectedSegment() const
{
    if (!selectedSegmentId_) {
        return std::nullopt;
    }
    const std::optional<std::size_t> index = segmentIndex(*selectedSegmentId_);
    return index ? std::optional(videoSegments()[*index]) : std::nullopt;
}

// An unknown id returns early, so neither the audio state nor the usage signal reacts to an edit
// that did not happen.
void EditorViewModel::setSegmentSpeed(const Uuid& id, SegmentSpeed speed)
{
    const std::optional<std::size_t> index = segmentIndex(id);
    if (!index) {
        return;
    }
    // The edit comes before applyAudioState(), so the audio state is applied with the new speed
    // already in the slice.
    editSegment(*index, [&](VideoSegment& slice) { slice.speed = speed; });
    applyAudioState();
    signal(AnalyticsEvent::segmentSpeedChanged, makeSignalParameters({{"speed", speedLabel(speed)}}));
}

void EditorViewModel::setSegmentHideCursor(const Uuid& id, bool hidden)
{
    if (const std::optional<std::size_t> index = segmentIndex(id)) {
        editSegment(*index, [&](VideoSegment& slice) { slice.hideCursor = hidden; });
        applyAudioState();
    }
}

void EditorViewModel::setSegmentMicrophoneMuted(const Uuid& id, bool muted)
{
    if (const std::optional<std::size_t> index = segmentIndex(id)) {
        editSegment(*index, [&](VideoSegment& slice) { slice.microphoneMuted = muted; });
        applyAudioState();
    }
}

void EditorViewModel::setSegmentMicrophoneVolume(const Uuid& id, float volume)
{
    if (const std::optional<std::size_t> index = segmentIndex(id)) {
        // Out-of-range volumes are pulled to the nearest bound: 1.5 is stored as 1 and -0.2 as 0.
        editSegment(*index, [&](VideoSegment& slice) { slice.microphoneVolume = std::clamp(volume, 0.0F, 1.0F); });
        applyAudioState();
    }
}

// Besides removing the slice, this records its span in deletedTimeRanges_, which setSegmentStart
// and setSegmentEnd read to keep a neighbour's edge from being dragged back over it.
void EditorViewModel::deleteSegment(const Uuid& id)
{
    const std::optional<std::size_t> index = segmentIndex(id);
    if (!index) {
        return;
    }
    const VideoSegment deleted = videoSegments()[*index];
    // The result is dropped: the call brings sliceTimeline_ up to date before the next line shares
    // it.
    sliceTimeline();
    const std::shared_ptr<const SliceTimeline> before = sliceTimeline_; // kept while the slices change

    deletedTimeRanges_.push_back({deleted.startTime, deleted.endTime});
    announce(Field::deletedTimeRanges);
    std::stable_sort(deletedTimeRanges_.begin(), deletedTimeRanges_.end(),
                     [](const TimeRange& a, const TimeRange& b) { return a.start < b.start; });
    announce(Field::deletedTimeRanges);

    SharedList<VideoSegment> remaining = videoSegments();
    remaining.eraseIf([&](const VideoSegment& slice) { return slice.id == id; });
    setVideoSegments(std::move(remaining));
    // Without this the selection would go on naming a slice that is no longer in the list.
    if (selectedSegmentId_ == id) {
        setSelectedSegmentId(std::nullopt);
    }
    // Must follow setVideoSegments: the old ranges come from the timeline held above, the new ones
    // from the slices as they now stand.
    retimeZoomKeyframes(before->keptRanges());
    rebuildPlayers();
    signal(AnalyticsEvent::segmentDeleted);
}

void EditorViewModel::ensureDefaultSegment()
{
    // An existing list is left alone, so a second call adds nothing, and a recording without
    // length gets no empty slice.
    if (videoSegments().empty() && project_.sourceDuration() > 0) {
        setVideoSegments({wholeContentSegment()});
    }
}

// The lower bounds are applied one after another and the highest wins. With a slice at 5 to 10, a
// deletion at 2 to 4 and a previous slice ending at 4.5, a drag to 1 is raised to 4 and then to
// 4.5.
void EditorViewModel::setSegmentStart(const Uuid& id, double contentTime)
{
    const std::optional<std::size_t> index = segmentIndex(id);
    if (!index) {
        return;
    }
    const VideoSegment slice = videoSegments()[*index];
    // NaN has to go before the bounds are applied, because std::max(start, x) would hand a NaN
    // start back unchanged.
    double start = contentTime < 0 || std::isnan(contentTime) ? 0.0 : contentTime;
    // Never back into content deleted before it.
    for (const TimeRange& deleted : deletedTimeRanges_) {
        // Only a range that ends at or before the slice's present start lies before it; the others
        // set no bound for this edge.
        if (deleted.end <= slice.startTime) {
            start = std::max(start, deleted.end);
        }
    }
    if (const std::optional<std::size_t> previous = sliceTimeline().previousByStart(id)) {
        start = std::max(start, videoSegments()[*previous].endTime);
    }
    // The minimum length wins over every other bound, so neighbours may overlap; the
    // overlap plays once (playedSlices).
    editSegment(*index, [&](VideoSegment& s) { s.startTime = std::min(start, s.endTime - minSegmentDuration); });
}

// Mirrors setSegmentStart with upper bounds, the lowest of which wins. With a slice at 5 to 8, a
// deletion at 9 to 12 and the next slice at 12, a drag to 11 stops at 9.
void EditorViewModel::setSegmentEnd(const Uuid& id, double contentTime)
{
    const std::optional<std::size_t> index = segmentIndex(id);
    // Not a number has no place to stand: stored, it would make every later save fail.
    if (!index || std::isnan(contentTime)) {
        return;
    }
    const VideoSegment slice = videoSegments()[*index];
    double end = std::min(contentTime, project_.sourceDuration());
    // Never forward into content deleted after it.
    for (const TimeRange& deleted : deletedTimeRanges_) {
        if (deleted.start >= slice.endTime) {
            end = std::min(end, deleted.start);
        }
    }
    if (const std::optional<std::size_t> next = sliceTimeline().nextByStart(id)) {
        end = std::min(end, videoSegments()[*next].startTime);
    }
    // The minimum length is applied last, so an end dragged in front of the start stops at
    // startTime + minSegmentDuration.
    editSegment(*index, [&](VideoSegment& s) { s.endTime = std::max(end, s.startTime + minSegmentDuration); });
}

// Replaces the slice under the given time by two that meet there: 2 to 8 cut at 5 becomes 2 to 5
// and 5 to 8.
void EditorViewModel::splitSegment(double contentTime)
{
    const auto found = std::find_if(videoSegments().begin(), videoSegments().end(), [&](const VideoSegment& slice) {
        // Both comparisons are strict, so a cut exactly on an edge does nothing and neither half
        // can be empty.
        return slice.startTime < contentTime && contentTime < slice.endTime;
    });
    if (found == videoSegments().end()) {
        return;
    }
    const auto index = static_cast<std::size_t>(found - videoSegments().begin());
    // Both halves copy the slice's speed, cursor and microphone settings. Each gets a new id, so
    // the old id finds no slice afterwards.
    VideoSegment first = *found;
    first.id = Uuid::random();
    first.endTime = contentTime;
    VideoSegment second = *found;
    second.id = Uuid::random();
    second.startTime = contentTime;

    SharedList<VideoSegment> slices = videoSegments();
    slices.erase(index);
    setVideoSegments(slices);
    // The second half goes in first; inserting the first half at the same index then pushes it one
    // place back. For index 2 they end up at 2 and 3.
    slices.insert(index, second);
    slices.insert(index, first);
    setVideoSegments(std::move(slices));
    signal(AnalyticsEvent::segmentCreated);
}

void EditorViewModel::cancelSegmentResize()
{
    // Without a stored list the present slices are set again, so cancelling when no resize is open
    // keeps them as they are.
    setVideoSegments(segmentsBeforeResize_.value_or(videoSegments()));
    setSegmentsBeforeResize(std::nullopt);
}

void EditorViewModel::commitSegmentResize()
{
    if (segmentsBeforeResize_) {
        // The temporary timeline lives until the call returns, so its ranges can be passed by
        // reference. The stored list is cleared only afterwards, because those ranges are built
        // from it.
        retimeZoomKeyframes(SliceTimeline(*segmentsBeforeResize_).keptRanges());
        setSegmentsBeforeResize(std::nullopt);
    }
    rebuildPlayers();
}

void EditorViewModel::retimeZoomKeyframes(const std::vector<TimeRange>& keptBefore)
{
    const std::vector<TimeRange>& keptNow = sliceTimeline().keptRanges();
    // Equal ranges mean that no kept time has moved, so the frames are not written again.
    if (keptBefore != keptNow) {
        setZoomKeyframes(retimedZoomKeyframes(zoomKeyframes().toVector(), keptBefore, keptNow));
    }
}

} // namespace tavren
