// The preview's questions about the playhead and the zoom, the pointer refresh with its
// click sounds, and the face-tracking task.

#include "editor/EditorViewModel.h"

#include "platform/Logger.h"
#include "platform/MainThread.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <limits>

namespace tavren {
namespace {

constexpr Logger logger("EditorViewModel");

} // namespace

double EditorViewModel::cursorStopTime() const
{
    // recordingTimeBeforeKeptEnd over the slices' timeline.
    const SliceTimeline& timeline = sliceTimeline();
    const double amount = edits().cursorSettings.stopBeforeEnd;
    if (!(amount > 0) || timeline.keptRanges().empty()) {
        return std::numeric_limits<double>::infinity();
    }
    return pauseTimeline().recordingTime(timeline.contentTimeForKeptTime(std::max(timeline.keptLength() - amount, 0.0)));
}

double EditorViewModel::sourceTime(double playerTime) const
{
    const double content = contentTimeOfPlayer(playerTime);
    return pauseTimeline().recordingTime(content);
}

double EditorViewModel::currentKeptTime() const
{
    const double content = contentTimeOfPlayer(currentTime_);
    return sliceTimeline().keptTimeForContentTime(content);
}

double EditorViewModel::outputDuration() const
{
    if (videoSegments().empty()) {
        return sourceDuration();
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

void EditorViewModel::updateCursorState(double recordingTime)
{
    if (!cursorData_) {
        return;
    }
    const std::optional<CursorData::State> state = cursorData_->cursorState(std::min(recordingTime, cursorStopTime()));
    if (!state) {
        return;
    }
    setCursorPosition({state->position.x(), state->position.y()});
    setCursorType(state->cursorType);
}

void EditorViewModel::updateClickEffects(double recordingTime)
{
    if (!edits().cursorSettings.isVisible || !cursorData_) {
        if (!activeClickEffects_.empty()) {
            setActiveClickEffects({});
        }
        return;
    }
    const std::vector<CursorData::ActiveClick> clicks =
        cursorData_->activeClicks(recordingTime, cursorStopTime(), edits().cursorSettings.clickEffectDuration);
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

void EditorViewModel::startFaceTracking()
{
    if (faceTrackTask_ || !hasCameraRecording_ || !projectURL_) {
        return;
    }
    setIsFindingFace(true);
    // The task touches no field: the result comes back through the event loop, and only
    // while this view model still exists.
    auto handBack = [self = QPointer<EditorViewModel>(this)](const std::optional<FaceTrack>& track) {
        postTo<EditorViewModel>(self, [track](EditorViewModel& model) { model.finishFaceTracking(track); });
    };
    setFaceTrackTask(FaceDetector::computeFaceTrack(*projectURL_ / "camera.mov", std::move(handBack),
                                                    services_.makeFaceDetector));
}

void EditorViewModel::finishFaceTracking(std::optional<FaceTrack> track)
{
    setFaceTrack(std::move(track));
    setIsFindingFace(false);
}

} // namespace tavren
