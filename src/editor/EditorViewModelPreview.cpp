// The preview's questions about the playhead and the zoom, the click sounds, and starting
// the face tracking.

#include "editor/EditorViewModel.h"

#include "platform/Logger.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace tavren {
namespace {

// Maps the playhead between player, content, recording and kept time, and plays a sound for clicks
// as playback reaches them. Player time goes to content time first, and from there either to
// recording time through the pause timeline or to kept time through the slice timeline. Click
// playback loads its sound on demand and shares the player and the loaded name with the loader.
constexpr Logger logger("EditorViewModel");

} // namespace

// Counts back from the end of the kept material, then maps through content time to recording time.
// With 10 s kept and an amount of 2, the stop lies at kept time 8. Infinity means the cursor never
// stops early.
double EditorViewModel::cursorStopTime() const
{
    // recordingTimeBeforeKeptEnd over the slices' timeline.
    const SliceTimeline& timeline = sliceTimeline();
    const double amount = edits().cursorSettings.stopBeforeEnd;
    if (!(amount > 0) || timeline.keptRanges().empty()) {
        return std::numeric_limits<double>::infinity();
    }
    // An amount longer than the kept material clamps to its start.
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
                // The first enabled keyframe replaces the default 1.0 instead of competing with
                // it, so a lone level of 0.8 yields 0.8.
                level = found ? std::max(level, frame.zoomLevel) : frame.zoomLevel;
                found = true;
            }
        }
    }
    return level;
}

void EditorViewModel::soundClicks(double recordingTime)
{
    const CursorSettings& settings = edits().cursorSettings;
    if (!isPlaying_ || settings.clickSound == ClickSound::none || !settings.isVisible || !project_.cursorData) {
        return;
    }
    for (const CursorData::ActiveClick& click :
         project_.cursorData->activeClicks(recordingTime, cursorStopTime(), settings.clickEffectDuration)) {
        const double stamp = click.event.timestamp;
        // A click stays active over several calls; the remembered timestamp makes it sound once.
        // At 3.04 a click at 3.00 may sound, at 3.06 it is too late.
        if (recordingTime - stamp < 0.05 && !playedClickTimestamps_.contains(stamp)) {
            playedClickTimestamps_.insert(stamp);
            playClickSound();
        }
    }
    // One second far exceeds the 0.05 window, so forgetting a stamp cannot repeat its sound during
    // forward playback.
    std::erase_if(playedClickTimestamps_, [&](double stamp) { return stamp <= recordingTime - 1; });
}

void EditorViewModel::playClickSound()
{
    const std::optional<std::string_view> name = clickSoundResourceName(edits().cursorSettings.clickSound);
    if (!name) {
        return;
    }
    // A failed load leaves no name, so the next click tries again.
    if (loadedClickSoundFile_ != *name) {
        loadClickSound();
    }
    if (clickSoundPlayer_) {
        clickSoundPlayer_->setVolume(static_cast<float>(edits().cursorSettings.clickSoundVolume));
        // Rewinds so that each click starts the sound from its beginning.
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
    // Without a sound service the file counts as not found, so the open below always has a
    // service.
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
        // Set only after opening succeeds, keeping name and player in step.
        loadedClickSoundFile_ = std::string(*name);
        logger.info("Loaded click sound: " + std::string(*name));
    } catch (const std::exception& error) {
        logger.info(std::string("Failed to load click sound: ") + error.what());
        unload();
    }
}

void EditorViewModel::startFaceTracking()
{
    if (project_.hasCameraRecording && project_.projectURL) {
        faceTracking_.start(*project_.projectURL / "camera.mov");
    }
}

} // namespace tavren
