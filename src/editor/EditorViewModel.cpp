/*
 * Keeps what depends on the edit document in step with it: the cached slice timeline, the
 * selection, face tracking and the players' audio state. A write to the slices goes to the
 * document first, then updates the cached timeline, announces the field and finally repairs the
 * selection. Duration, cut and playhead queries read that timeline, which is rebuilt on demand
 * when it belongs to another list. The selection's own changes are passed on as fields of this
 * class.
 */
#include "editor/EditorViewModel.h"

#include "rendering/TimeAxes.h"

#include <algorithm>

namespace tavren {

namespace {

// The field a change of the selection is announced as.
EditorViewModel::Field fieldOf(EditorSelection::Part part)
{
    using Part = EditorSelection::Part;
    using Field = EditorViewModel::Field;
    switch (part) {
    case Part::segment:
        return Field::selectedSegmentId;
    case Part::zoomKeyframe:
        return Field::selectedZoomKeyframeId;
    case Part::sidebarPanel:
        return Field::selectedSidebarPanel;
    case Part::previousSidebarPanel:
        return Field::previousSidebarPanel;
    case Part::sliceMode:
        return Field::isSliceModeEnabled;
    case Part::timelineVisibleSeconds:
        return Field::timelineVisibleSeconds;
    case Part::segmentsBeforeResize:
        return Field::segmentsBeforeResize;
    }
    // Each enumerator returns above; this only gives a result for a value outside the enum.
    return Field::selectedSegmentId;
}

} // namespace

// services_ is declared before faceTracking_, so it is already filled when the detector factory is
// taken from it. The parameter has been moved from by then.
EditorViewModel::EditorViewModel(EditorServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), faceTracking_(services_.makeFaceDetector)
{
    connect(&document_, &ProjectDocument::changed, this, &EditorViewModel::documentChanged);
    connect(&selection_, &EditorSelection::changed, this,
            [this](EditorSelection::Part part) { announce(fieldOf(part)); });
}

void EditorViewModel::announce(Field field)
{
    switch (field) {
    case Field::project:
    case Field::audioWaveformSamples:
        emit projectChanged(field);
        return;
    case Field::videoSegments:
    case Field::selectedSegmentId:
    case Field::deletedTimeRanges:
    case Field::isSliceModeEnabled:
    case Field::segmentsBeforeResize:
        emit slicesChanged(field);
        return;
    case Field::selectedZoomKeyframeId:
    case Field::zoomKeyframes:
        emit zoomChanged(field);
        return;
    case Field::selectedSidebarPanel:
    case Field::previousSidebarPanel:
        emit sidebarChanged(field);
        return;
    case Field::isPlaying:
    case Field::timelineVisibleSeconds:
    case Field::shouldHideCursorForCurrentSegment:
        emit playbackChanged(field);
        return;
    case Field::currentTime:
        emit playheadChanged(field);
        return;
    }
}

void EditorViewModel::documentChanged(DocumentParts parts)
{
    if (parts.has(DocumentPart::look)) {
        cameraSettingsDidChange();
    }
    if (parts.has(DocumentPart::audio)) {
        // The players follow the microphone switch and the speed before the edit is committed.
        applyAudioState();
    }
}

// A face tracking still running is cancelled and waited for by the task's last owner (this
// view model, or the export still waiting for it); its result is dropped.
EditorViewModel::~EditorViewModel()
{
    // Only asks the reading to stop; the destructor does not wait for it.
    waveformReading_.request_stop();
}

void EditorViewModel::setVideoSegments(SharedList<VideoSegment> value)
{
    // Taken before the write, because slicesChangedFrom recognises the cached timeline by the list
    // it was made for.
    const SharedList<VideoSegment> before = videoSegments();
    if (!document_.set(&EditorStateSnapshot::videoSegments, std::move(value)).empty()) {
        // Comes before the announcement, so a listener asking for the slice timeline can get the
        // updated one instead of forcing a full rebuild.
        slicesChangedFrom(before);
        announce(Field::videoSegments);
    }
    // Until this has run, listeners to the announcement above can still see a selected id that is
    // no longer in the list.
    segmentsDidChange();
}

void EditorViewModel::slicesChangedFrom(const SharedList<VideoSegment>& before)
{
    // Only a timeline made for exactly the old list can be updated in place. One already rebuilt
    // for the new list, by a query made during the document's own announcement, is left alone
    // here.
    if (!sliceTimeline_ || !sliceTimelineOf_.shares(before)) {
        return; // worked out afresh when next asked for
    }
    const SharedList<VideoSegment>& now = videoSegments();
    const std::optional<std::vector<std::size_t>> changed = now.differencesFrom(before);
    // Position in time and identity decide the sorting and the lookups; a slice that keeps both
    // can only have changed in how it plays.
    const auto keepsItsPlace = [&](std::size_t i) {
        return now[i].id == before[i].id && now[i].startTime == before[i].startTime &&
               now[i].endTime == before[i].endTime;
    };
    if (!changed || !std::all_of(changed->begin(), changed->end(), keepsItsPlace)) {
        sliceTimeline_.reset();
        return;
    }
    // Copy on write: another holder of this timeline keeps the version it has.
    if (sliceTimeline_.use_count() > 1) {
        sliceTimeline_ = std::make_shared<SliceTimeline>(*sliceTimeline_);
    }
    for (const std::size_t i : *changed) {
        sliceTimeline_->restyle(now, i);
    }
    // Without this the next query would take the updated timeline for one of other slices and
    // build it again.
    sliceTimelineOf_ = now;
}

// The reference is good only until the slices change, since a reset or rebuild can free the
// timeline behind it. Callers should not keep it across an edit.
const SliceTimeline& EditorViewModel::sliceTimeline() const
{
    if (!sliceTimeline_ || !sliceTimelineOf_.shares(videoSegments())) {
        sliceTimeline_ = std::make_shared<SliceTimeline>(videoSegments());
        sliceTimelineOf_ = videoSegments();
    }
    return *sliceTimeline_;
}

void EditorViewModel::setZoomKeyframes(SharedList<ZoomKeyframe> value)
{
    if (!document_.set(&EditorStateSnapshot::zoomKeyframes, std::move(value)).empty()) {
        announce(Field::zoomKeyframes);
    }
    zoomKeyframesDidChange();
}

void EditorViewModel::setDeletedTimeRanges(std::vector<TimeRange> value)
{
    replace(deletedTimeRanges_, std::move(value), Field::deletedTimeRanges);
}

void EditorViewModel::cameraSettingsDidChange()
{
    const CameraSettings& camera = edits().cameraSettings;
    if (!camera.followsFace) {
        return;
    }
    // Following a face needs room to move the crop; the raised value comes back here.
    if (camera.cropZoom < 1.5) {
        // A zoom of 1.2 becomes 2.0, not 1.5, while 1.5 itself is left as it is.
        document_.edit([](EditorStateSnapshot& value) { value.cameraSettings.cropZoom = 2.0; });
        // The call set off by this edit passes the test with 2.0 and starts the tracking, so going
        // on here would ask for it twice.
        return;
    }
    startFaceTracking();
}

void EditorViewModel::editSegment(std::size_t index, const std::function<void(VideoSegment&)>& edit)
{
    const SharedList<VideoSegment> before = videoSegments();
    // The callback changes a copy, which then reaches the document in one write. The index is not
    // checked: it must come from a lookup in the current list.
    VideoSegment after = before[index];
    edit(after);
    document_.edit([&](EditorStateSnapshot& value) { value.videoSegments.set(index, after); });
    slicesChangedFrom(before);
    announce(Field::videoSegments);
    segmentsDidChange();
}

void EditorViewModel::editZoomKeyframe(std::size_t index, const std::function<void(ZoomKeyframe&)>& edit)
{
    ZoomKeyframe frame = zoomKeyframes()[index];
    edit(frame);
    document_.edit([&](EditorStateSnapshot& value) { value.zoomKeyframes.set(index, frame); });
    announce(Field::zoomKeyframes);
    zoomKeyframesDidChange();
}

namespace {

template <typename List>
std::optional<std::size_t> firstIndexWithId(const List& items, const Uuid& id)
{
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == id; });
    if (found == items.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - items.begin());
}

} // namespace

std::optional<std::size_t> EditorViewModel::segmentIndex(const Uuid& id) const
{
    // Goes through the cached timeline, so the first call after slices moved pays for a rebuild;
    // zoom frames below are searched one by one instead.
    return sliceTimeline().indexOf(id);
}

std::optional<std::size_t> EditorViewModel::zoomKeyframeIndex(const Uuid& id) const
{
    return firstIndexWithId(zoomKeyframes(), id);
}

void EditorViewModel::segmentsDidChange()
{
    const std::optional<Uuid> selected = selection_.segmentId();
    // Looked up by id, so a slice that only moved to another place in the list stays selected.
    if (!selected || segmentIndex(*selected)) {
        return;
    }
    selection_.setSegmentId(std::nullopt);
    // Changes the panel only when the slice panel is showing; a user who has opened another one
    // stays there.
    selection_.leavePanel(SidebarPanel::segment);
}

void EditorViewModel::zoomKeyframesDidChange()
{
    const std::optional<Uuid> selected = selection_.zoomKeyframeId();
    if (!selected || zoomKeyframeIndex(*selected)) {
        return;
    }
    selection_.setZoomKeyframeId(std::nullopt);
    selection_.leavePanel(SidebarPanel::zoom);
}

void EditorViewModel::signal(std::string_view event, SignalParameters parameters)
{
    services_.analytics->signal(event, std::move(parameters));
}

Size EditorViewModel::aspectDimensions() const
{
    const QSizeF proportions =
        aspectRatioProportions(edits().outputAspectRatio, QSizeF(project_.videoSize.width, project_.videoSize.height));
    return {proportions.width(), proportions.height()};
}

double EditorViewModel::displayDuration() const
{
    return sliceTimeline().playedLength();
}

// Walks the slices by start time and collects what none of them covers. Slices 2–5, 3–4 and 7–9 of
// a 10 s recording give the cuts 0–2, 5–7 and 9–10. No slices give no cuts, not one cut over
// everything.
std::vector<TimeRange> EditorViewModel::cutRanges() const
{
    constexpr double tolerance = 0.01;
    const std::vector<VideoSegment>& sorted = sliceTimeline().sorted();
    if (sorted.empty()) {
        return {};
    }
    const auto at = [&sorted](std::size_t i) -> const VideoSegment& { return sorted[i]; };
    std::vector<TimeRange> cuts;
    if (at(0).startTime > tolerance) {
        cuts.push_back({0, at(0).startTime});
    }
    // The furthest end so far, so a slice inside an earlier, longer one opens no cut.
    double reached = at(0).endTime;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (at(i).startTime > reached + tolerance) {
            cuts.push_back({reached, at(i).startTime});
        }
        // Taking the plain end here would fall back from 5 to 4 after the slice 3–4 and report a
        // cut starting at 4.
        reached = std::max(reached, at(i).endTime);
    }
    const double length = project_.sourceDuration();
    if (reached < length - tolerance) {
        cuts.push_back({reached, length});
    }
    return cuts;
}

std::optional<VideoSegment> EditorViewModel::segmentAtCurrentTime() const
{
    // The playhead is in player time, which leaves out the cuts, while slices are in content time.
    const double t = contentTimeOfPlayer(currentTime_);
    if (const VideoSegment* piece = sliceTimeline().playedAt(t)) {
        // The piece found only names the slice; the stored one is returned, with its own edges.
        // Using the index unchecked relies on both lookups reading the timeline of the current
        // list.
        return videoSegments()[*segmentIndex(piece->id)];
    }
    return std::nullopt;
}

double EditorViewModel::keptEnd() const
{
    // An empty list means that nothing has been cut, so the whole source length counts as kept.
    return videoSegments().empty() ? project_.sourceDuration() : displayDuration();
}

} // namespace tavren
