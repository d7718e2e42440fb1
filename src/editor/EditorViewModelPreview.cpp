// The preview's questions about the playhead, the pointer, the zoom and the face, the
// pointer refresh with its click sounds, and the face-tracking task.

#include "editor/EditorViewModel.h"

#include "platform/Logger.h"
#include "platform/MainThread.h"
#include "rendering/ClickEffects.h"
#include "rendering/CursorSway.h"
#include "rendering/TimeAxes.h"
#include "rendering/ZoomFollow.h"
#include "rendering/ZoomLevel.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace tavren {
namespace {

constexpr Logger logger("EditorViewModel");

// A size (width, height) of the recorded area fit for dividing by.
bool hasArea(const CursorData& log) { return log.recordedAreaWidth() > 0 && log.recordedAreaHeight() > 0; }

double limitedFraction(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

} // namespace

double EditorViewModel::cursorStopTime() const
{
    // recordingTimeBeforeKeptEnd over the slices' timeline.
    const SliceTimeline& timeline = sliceTimeline();
    const double amount = edits().cursorSettings.stopBeforeEnd;
    if (!(amount > 0) || timeline.keptRanges().empty()) {
        return std::numeric_limits<double>::infinity();
    }
    const double kept = std::max(timeline.keptLength() - amount, 0.0);
    return project_.pauseTimeline().recordingTime(timeline.contentTimeForKeptTime(kept));
}

double EditorViewModel::sourceTime(double playerTime) const
{
    const double content = contentTimeOfPlayer(playerTime);
    return project_.pauseTimeline().recordingTime(content);
}

double EditorViewModel::currentKeptTime() const
{
    const double content = contentTimeOfPlayer(currentTime_);
    return sliceTimeline().keptTimeForContentTime(content);
}

double EditorViewModel::outputDuration() const
{
    if (videoSegments().empty()) {
        return project_.sourceDuration();
    }
    return sliceTimeline().outputLength();
}

std::vector<VideoSegment> EditorViewModel::effectiveSegments() const
{
    if (!videoSegments().empty()) {
        return sliceTimeline().played();
    }
    return {wholeContentSegment()};
}

double EditorViewModel::maxZoomLevel() const
{
    double level = 1.0;
    if (edits().zoomSettings.isEnabled) {
        bool found = false;
        for (const ZoomKeyframe& frame : zoomKeyframes()) {
            if (!frame.isDisabled) {
                level = found ? std::max(level, frame.zoomLevel) : frame.zoomLevel;
                found = true;
            }
        }
    }
    return level;
}

double EditorViewModel::currentZoomLevel() const
{
    if (!edits().zoomSettings.isEnabled) {
        return 1.0;
    }
    return zoomLevelAtTime(zoomKeyframes(), sliceTimeline(), currentKeptTime(), edits().zoomSettings.animationDuration);
}

Point EditorViewModel::normalizedCursorPosition() const
{
    const CursorData* log = project_.cursorData.get();
    if (!log || !hasArea(*log)) {
        return {0.5, 0.5};
    }
    return {limitedFraction(cursorPosition_.x / log->recordedAreaWidth()),
            limitedFraction(cursorPosition_.y / log->recordedAreaHeight())};
}

Point EditorViewModel::zoomPanOffset(Size content) const
{
    const Point focus = normalizedCursorPosition();
    const QPointF pan = zoomPanTarget(currentZoomLevel(), QPointF(focus.x, focus.y));
    return {-content.width * pan.x(), -content.height * pan.y()};
}

namespace {

// How the video sits aspect-fit in a view: its shown size and offset.
struct FittedVideo {
    Size shown;
    Point offset;
    bool fillsWidth = true;
};

FittedVideo fitVideo(Size video, const CursorData& log, Size view)
{
    const double a = video.width > 0 ? video.width / video.height : log.recordedAreaWidth() / log.recordedAreaHeight();
    const double v = view.width / view.height;
    if (std::abs(a - v) < 0.01) {
        return {view, {0, 0}, true};
    }
    if (a > v) {
        const double h = view.width / a;
        return {{view.width, h}, {0, (view.height - h) * 0.5}, true};
    }
    const double w = view.height * a;
    return {{w, view.height}, {(view.width - w) * 0.5, 0}, false};
}

} // namespace

double EditorViewModel::cursorScale(Size view) const
{
    const CursorData* log = project_.cursorData.get();
    if (!log || !hasArea(*log)) {
        return 1.0;
    }
    return fitVideo(project_.videoSize, *log, view).fillsWidth ? view.width / log->recordedAreaWidth()
                                                               : view.height / log->recordedAreaHeight();
}

Point EditorViewModel::cursorPointInView(Size view) const
{
    const CursorData* log = project_.cursorData.get();
    if (!log || !hasArea(*log)) {
        return {0, 0};
    }
    const FittedVideo fit = fitVideo(project_.videoSize, *log, view);
    return {cursorPosition_.x * fit.shown.width / log->recordedAreaWidth() + fit.offset.x,
            cursorPosition_.y * fit.shown.height / log->recordedAreaHeight() + fit.offset.y};
}

void EditorViewModel::updateCursorState(double recordingTime)
{
    if (!project_.cursorData) {
        return;
    }
    const std::optional<CursorData::State> state =
        project_.cursorData->cursorState(std::min(recordingTime, cursorStopTime()));
    if (!state) {
        return;
    }
    setCursorPosition({state->position.x(), state->position.y()});
    setCursorType(state->cursorType);
}

void EditorViewModel::updateClickEffects(double recordingTime)
{
    if (!edits().cursorSettings.isVisible || !project_.cursorData) {
        if (!activeClickEffects_.empty()) {
            setActiveClickEffects({});
        }
        return;
    }
    const std::vector<CursorData::ActiveClick> clicks =
        project_.cursorData->activeClicks(recordingTime, cursorStopTime(), edits().cursorSettings.clickEffectDuration);
    if (isPlaying_ && edits().cursorSettings.clickSound != ClickSound::none) {
        // Each click sounds once, on the first refresh shortly after it.
        for (const CursorData::ActiveClick& click : clicks) {
            const double stamp = click.event.timestamp;
            if (recordingTime - stamp < 0.05 && !playedClickTimestamps_.contains(stamp)) {
                playedClickTimestamps_.insert(stamp);
                playClickSound();
            }
        }
        std::erase_if(playedClickTimestamps_, [&](double stamp) { return stamp <= recordingTime - 1; });
    }
    std::vector<ClickEffect> effects;
    effects.reserve(clicks.size());
    for (const CursorData::ActiveClick& click : clicks) {
        const CursorEventType type = click.event.eventType;
        effects.push_back({Uuid::random(), {click.event.relativeX, click.event.relativeY}, click.progress,
                           type == CursorEventType::leftClickDown || type == CursorEventType::leftClick});
    }
    setActiveClickEffects(std::move(effects));
}

void EditorViewModel::playClickSound()
{
    const std::optional<std::string_view> name = clickSoundResourceName(edits().cursorSettings.clickSound);
    if (!name) {
        return;
    }
    if (loadedClickSoundFile_ != *name) {
        loadClickSound();
    }
    if (clickSoundPlayer_) {
        clickSoundPlayer_->setVolume(static_cast<float>(edits().cursorSettings.clickSoundVolume));
        clickSoundPlayer_->setCurrentTime(0);
        clickSoundPlayer_->play();
    }
}

void EditorViewModel::loadClickSound()
{
    const std::optional<std::string_view> name = clickSoundResourceName(edits().cursorSettings.clickSound);
    auto unload = [this] {
        clickSoundPlayer_ = nullptr;
        loadedClickSoundFile_ = std::nullopt;
    };
    if (!name) {
        unload();
        return;
    }
    if (loadedClickSoundFile_ == *name && clickSoundPlayer_) {
        return;
    }
    const std::optional<std::filesystem::path> file =
        services_.sounds ? services_.sounds->resource(*name, clickSoundExtension) : std::nullopt;
    if (!file) {
        logger.info("Click sound file not found: " + std::string(*name) + "." +
                    std::string(clickSoundExtension));
        unload();
        return;
    }
    try {
        clickSoundPlayer_ = services_.sounds->open(*file);
        loadedClickSoundFile_ = std::string(*name);
        logger.info("Loaded click sound: " + std::string(*name));
    } catch (const std::exception& error) {
        logger.info(std::string("Failed to load click sound: ") + error.what());
        unload();
    }
}

bool EditorViewModel::shouldHideCursor() const
{
    if (shouldHideCursorForCurrentSegment_) {
        return true;
    }
    if (!project_.cursorData || !edits().cursorSettings.hideWhenNotMoving) {
        return false;
    }
    const PauseTimeline pauses = project_.pauseTimeline();
    const double now = sourceTime(currentTime_);
    const double lastMove = project_.cursorData->lastPositionTime(std::min(now, cursorStopTime())).value_or(0.0);
    // Still time counts on the content axis, so a paused stretch is no standing still.
    return pauses.contentTime(now) - pauses.contentTime(lastMove) >= edits().cursorSettings.hideDelay;
}

std::pair<double, double> EditorViewModel::cursorSwayAndBounce() const
{
    if (!project_.cursorData || (!edits().cursorSettings.cursorSway && !edits().cursorSettings.clickBounce)) {
        return {0.0, 1.0};
    }
    const double now = sourceTime(currentTime_);
    const double stop = cursorStopTime();
    const CursorData& log = *project_.cursorData;
    const CursorSettings& settings = edits().cursorSettings;
    const double tilt = settings.cursorSway ? cursorSwayAngle(log, project_.pauseTimeline(), now, stop) : 0.0;
    const double scale = settings.clickBounce ? clickBounceScale(log, now, stop) : 1.0;
    return {tilt, scale};
}

std::optional<Point> EditorViewModel::facePosition(double recordingTime) const
{
    if (!edits().cameraSettings.followsFace || !faceTrack_) {
        return std::nullopt;
    }
    const QPointF point = faceTrack_->point(recordingTime);
    return Point{point.x(), point.y()};
}

void EditorViewModel::startFaceTracking()
{
    if (faceTrackTask_ || !project_.hasCameraRecording || !project_.projectURL) {
        return;
    }
    setIsFindingFace(true);
    // The task touches no field: the result comes back through the event loop, and only
    // while this view model still exists.
    auto handBack = [self = QPointer<EditorViewModel>(this)](const std::optional<FaceTrack>& track) {
        postTo<EditorViewModel>(self, [track](EditorViewModel& model) { model.finishFaceTracking(track); });
    };
    setFaceTrackTask(FaceDetector::computeFaceTrack(*project_.projectURL / "camera.mov", std::move(handBack),
                                                    services_.makeFaceDetector));
}

void EditorViewModel::finishFaceTracking(std::optional<FaceTrack> track)
{
    setFaceTrack(std::move(track));
    setIsFindingFace(false);
}

} // namespace tavren
