// The parts of playback that the editing operations and the pointer refresh rely on:
// pausing, seeking, applying the slice under the playhead, and asking for new players.

#include "editor/EditorViewModel.h"

#include "rendering/TimeAxes.h"

namespace tavren {

void EditorViewModel::pause()
{
    for (const auto& each : {player_, cameraPlayer_, microphonePlayer_}) {
        if (each) {
            each->pause();
        }
    }
    setIsPlaying(false);
}

void EditorViewModel::seek(double playerTime)
{
    for (const auto& each : {player_, cameraPlayer_, microphonePlayer_}) {
        if (each) {
            each->seek(playerTime, 0, 0);
        }
    }
    setCurrentTime(playerTime);
    const std::optional<VideoSegment> slice = segmentAtCurrentTime();
    if ((slice ? std::optional(slice->id) : std::nullopt) != lastSegmentId_) {
        applyAudioState();
    }
    // Clicks passed again sound again.
    playedClickTimestamps_.clear();
    emit changed(Field::playedClickTimestamps);
    const double recordingTime = sourceTime(playerTime);
    updateCursorState(recordingTime);
    updateClickEffects(recordingTime);
}

void EditorViewModel::applyAudioState()
{
    const std::optional<VideoSegment> slice = segmentAtCurrentTime();
    setLastSegmentId(slice ? std::optional(slice->id) : std::nullopt);
    if (microphonePlayer_) {
        float volume = 1.0F;
        if (isMicrophoneMuted_ || (slice && slice->microphoneMuted)) {
            volume = 0;
        } else if (slice) {
            volume = slice->microphoneVolume;
        }
        microphonePlayer_->setVolume(volume);
    }
    setShouldHideCursorForCurrentSegment(slice && slice->hideCursor);
    if (isPlaying_) {
        const float rate = (slice ? speedMultiplier(slice->speed) : 1.0F) * playbackRate_;
        for (const auto& each : {player_, cameraPlayer_, microphonePlayer_}) {
            if (each) {
                each->setRate(rate);
            }
        }
    }
}

void EditorViewModel::rebuildPlayers()
{
    if (isRebuildingPlayers_) {
        setNeedsPlayerSync(true);
        return;
    }
    std::optional<std::vector<TimeRange>> ranges;
    if (!cutRanges().empty()) {
        ranges = keptSourceRanges(videoSegments_);
    }
    if (ranges == playerRanges_) {
        return;
    }
    if (playerRebuilder_) {
        playerRebuilder_(std::move(ranges));
    }
}

} // namespace tavren
