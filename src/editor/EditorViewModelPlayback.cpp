// Playback: the screen, camera and microphone players, how they are built over the kept
// ranges, the playhead they drive, and the correction that keeps camera and microphone in
// step with the screen player.

#include "editor/EditorViewModel.h"

#include "platform/Logger.h"
#include "platform/HostClock.h"
#include "platform/MainThread.h"
#include "rendering/TimeAxes.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tavren {

namespace {

constexpr Logger logger("EditorViewModel");

// Media times of this layer are made on the usual movie timescale.
constexpr std::int32_t kTimescale = 600;
// In seconds, so the screen player is asked for sixty ticks per second.
constexpr double kTickInterval = 1.0 / 60;
// Seconds of host time between two comparisons of the players, far rarer than the ticks that lead
// to them.
constexpr double kDriftCheckInterval = 1.0;
// Seconds of difference tolerated at normal speed; correctPlayerDrift widens it for faster
// playback.
constexpr double kDriftThreshold = 0.08;
// A play from this close to the end starts again at the beginning.
constexpr double kRestartMargin = 0.1;

// Puts seconds on the 1/600 grid, so 0.5 s becomes 300 units. Range ends and cursor sums then use
// one timescale.
MediaTime mediaTime(double seconds)
{
    return MediaTime::fromSeconds(seconds, kTimescale);
}

// One track kind that the asset really has, looked up once so that the loop over the ranges can
// clip against it.
struct PlanEntry {
    MediaKind kind;
    MediaTime start; // the span the track's media covers
    MediaTime end;
};

// The composition of `ranges` of the tracks, back to back; none when the first kind has no
// track, which makes the caller keep the asset as it is.
std::optional<Composition> composeRanges(const Composition& tracks, const std::vector<MediaKind>& kinds,
                                         const std::vector<TimeRange>& ranges)
{
    std::vector<PlanEntry> plan;
    for (const MediaKind kind : kinds) {
        const auto span = tracks.spanOf(kind);
        if (!span) {
            // The first kind is the one that must exist. For the screen, video is listed before
            // audio, so a recording without sound still composes, while one without video does
            // not.
            if (kind == kinds.front()) {
                return std::nullopt;
            }
            continue;
        }
        plan.push_back({kind, span->first, span->second});
    }
    Composition result;
    MediaTime cursor = MediaTime::zero();
    for (const TimeRange& range : ranges) {
        const MediaTime start = mediaTime(range.start);
        const MediaTime end = mediaTime(range.end);
        for (const PlanEntry& entry : plan) {
            const MediaTime from = std::max(start, entry.start);
            const MediaTime to = std::min(end, entry.end);
            // A track that does not reach into the range gives an end at or before the start and
            // adds no piece.
            if (to > from) {
                // The offset keeps a late track late. With the range 2 to 5, a track covering 3 to
                // 10 and the cursor at 4, the excerpt is 3 to 5 and lands at 4 + (3 - 2) = 5,
                // leaving 4 to 5 empty for this track. The cursor then moves on to 7.
                const std::vector<CompositionPiece> pieces = tracks.excerpt(entry.kind, from, to, cursor + (from - start));
                result.pieces.insert(result.pieces.end(), pieces.begin(), pieces.end());
            }
        }
        // Every range takes its full length, whether or not each track covers it, so the
        // tracks stay aligned.
        cursor = cursor + (end - start);
    }
    return result;
}

// makeComposition, also telling whether the asset came back because building failed (as
// opposed to having no track of the first kind).
void composeAsset(EditorViewModel* model, EditorMedia* media, const std::shared_ptr<const MediaAsset>& asset,
                  std::vector<MediaKind> kinds, std::vector<TimeRange> ranges,
                  std::function<void(std::shared_ptr<const MediaAsset>, bool failed)> done)
{
    // Nothing was attempted here, so the asset goes back with failed as false. It is handed over
    // through postTo instead of by a direct call.
    if (!media || !asset || kinds.empty()) {
        postTo(model, [asset, done = std::move(done)](EditorViewModel&) { done(asset, false); });
        return;
    }
    media->loadTracks(asset, [asset, kinds = std::move(kinds), ranges = std::move(ranges),
                              done = std::move(done)](std::optional<Composition> tracks, std::string error) {
        if (!tracks) {
            logger.info("Failed to create composition: " + error);
            // The caller gets a playable asset even now, and the flag tells it that this one is
            // uncut and runs on content time.
            done(asset, true);
            return;
        }
        std::optional<Composition> composed = composeRanges(*tracks, kinds, ranges);
        done(composed ? MediaAsset::ofComposition(std::move(*composed)) : asset, false);
    });
}

} // namespace

// Replaces the screen player and connects its ticks, its end and its item status to the view
// model. The old observers are removed first, because their handles belong to the player still in
// player_, which setPlayer is about to replace.
void EditorViewModel::setupPlayer(const AssetPtr& asset)
{
    if (timeObserver_ && player_) {
        player_->removeTimeObserver(*timeObserver_);
    }
    if (endOfPlaybackObserver_ && player_) {
        player_->removeEndObserver(*endOfPlaybackObserver_);
    }
    if (!services_.media) {
        return;
    }
    std::shared_ptr<EditorPlayer> created = services_.media->makePlayer(asset);
    setPlayer(created);
    // The callback only forwards the time; the work happens in handlePlaybackTick as a posted
    // task. The QPointer turns null when the view model is destroyed, so a late tick is dropped.
    timeObserver_ = created->addPeriodicTimeObserver(kTickInterval, [self = QPointer(this)](double time) {
        if (self) {
            postTo<EditorViewModel>(self, [time](EditorViewModel& model) { model.handlePlaybackTick(time); });
        }
    });
    endOfPlaybackObserver_ = created->addEndObserver([self = QPointer(this)] {
        if (self) {
            postTo<EditorViewModel>(self, [](EditorViewModel& model) { model.handlePlaybackEnded(); });
        }
    });
    // Every screen item is watched, not only the first: a rebuilt one that fails must show
    // its error rather than a blank preview.
    std::weak_ptr<EditorPlayer> watched = created;
    // The player holds this callback, so a strong reference in it would keep the player alive
    // through itself. With the weak one, a player that was replaced and released before the task
    // runs reports no error.
    created->observeItemStatus([self = QPointer(this), watched] {
        if (!self) {
            return;
        }
        postTo<EditorViewModel>(self, [watched](EditorViewModel& model) {
            const std::shared_ptr<EditorPlayer> item = watched.lock();
            if (item && item->itemStatus() == EditorPlayer::ItemStatus::failed) {
                const std::string error = item->itemError();
                model.showLoadError(error.empty() ? "Failed to load video" : error);
            }
        });
    });
}

// The picture size is passed on because a new player does not know what setScreenPictureSize
// stored earlier. Returning for the same player also avoids adding a second picture observer to
// it.
void EditorViewModel::setPlayer(std::shared_ptr<EditorPlayer> value)
{
    if (value == player_) {
        return;
    }
    player_ = std::move(value);
    if (player_) {
        player_->setPictureSize(screenPictureSize_, screenPictureArea_);
        watchPictures(*player_);
    }
    emit picturesChanged();
}

void EditorViewModel::setCameraPlayer(std::shared_ptr<EditorPlayer> value)
{
    if (value == cameraPlayer_) {
        return;
    }
    cameraPlayer_ = std::move(value);
    if (cameraPlayer_) {
        watchPictures(*cameraPlayer_);
    }
    emit picturesChanged();
}

void EditorViewModel::watchPictures(EditorPlayer& player)
{
    // The observer lives as long as the player; a replaced player's pictures are no longer
    // the preview's, so they are not told.
    player.addPictureObserver([self = QPointer(this), watched = &player] {
        if (self && (watched == self->player_.get() || watched == self->cameraPlayer_.get())) {
            emit self->picturesChanged();
        }
    });
}

EditorPlayer::Picture EditorViewModel::screenPicture() const
{
    return player_ ? player_->currentPicture() : EditorPlayer::Picture{};
}

// The values are kept even without a player, and setPlayer hands them to the next one. The camera
// player is not given a size.
void EditorViewModel::setScreenPictureSize(QSize size, QRect area)
{
    if (size == screenPictureSize_ && area == screenPictureArea_) {
        return;
    }
    screenPictureSize_ = size;
    screenPictureArea_ = area;
    if (player_) {
        player_->setPictureSize(size, area);
    }
}

EditorPlayer::Picture EditorViewModel::cameraPicture() const
{
    return cameraPlayer_ ? cameraPlayer_->currentPicture() : EditorPlayer::Picture{};
}

// Muting matters most when the camera's base asset plays uncut, since the composed one is made
// from its video track alone. Returns null when there is no media service.
std::shared_ptr<EditorPlayer> EditorViewModel::makeCameraPlayer(const AssetPtr& asset)
{
    if (!services_.media) {
        return nullptr;
    }
    std::shared_ptr<EditorPlayer> created = services_.media->makePlayer(asset);
    created->setMuted(true);
    return created;
}

std::shared_ptr<EditorPlayer> EditorViewModel::makeMicrophonePlayer(const AssetPtr& asset)
{
    // Not muted: the slices drive its volume.
    return services_.media ? services_.media->makePlayer(asset) : nullptr;
}

// Runs for each posted tick of the screen player. The time is stored first, because the slice
// lookup reads it, and a time that is not finite is dropped before it can reach the playhead.
void EditorViewModel::handlePlaybackTick(double playerTime)
{
    if (!std::isfinite(playerTime)) {
        return;
    }
    setCurrentTime(playerTime);
    const std::optional<VideoSegment> slice = segmentAtCurrentTime();
    // Volume and rates are set on entering another slice, or on moving into or out of all slices,
    // and not at every tick. applyAudioState records the new id, which ends the difference.
    if ((slice ? std::optional(slice->id) : std::nullopt) != lastSegmentId_) {
        applyAudioState();
    }
    if (isPlaying_) {
        correctPlayerDrift(playerTime);
    }
    soundClicks(sourceTime(playerTime));
}

// The playhead stays at the end; the next play finds it within the restart margin and begins
// again.
void EditorViewModel::handlePlaybackEnded()
{
    pause();
}

void EditorViewModel::pause()
{
    for (const auto& each : {player_, cameraPlayer_, microphonePlayer_}) {
        if (each) {
            each->pause();
        }
    }
    setIsPlaying(false);
}

// Starts from the playhead, or from the beginning when it is nearly at the end. With 10 s of kept
// content, a playhead at 9.95 restarts and one at 9.8 goes on.
void EditorViewModel::play()
{
    const double length = videoSegments().empty() ? project_.sourceDuration() : displayDuration();
    if (currentKeptTime() >= length - kRestartMargin) {
        // Kept time 0 is turned into content time and then into player time, so the start is found
        // both when the players run over the cuts and when they still play the whole recording.
        const double content = sliceTimeline().contentTimeForKeptTime(0);
        seek(playerTimeOfContent(content));
    }
    // Must precede applyAudioState, which sets rates only while this is true.
    setIsPlaying(true);
    // Restarts the interval, so the first drift check comes a second after the start and not while
    // the players are still getting going.
    lastDriftCheckTime_ = services_.hostSeconds ? services_.hostSeconds() : hostTimeToSeconds(hostTimeNow());
    // Playback starts through the rates set here.
    applyAudioState();
}

// Takes player time, the axis shared by the three players, so one value serves them all. Callers
// that hold content time convert it with playerTimeOfContent first.
void EditorViewModel::seek(double playerTime)
{
    for (const auto& each : {player_, cameraPlayer_, microphonePlayer_}) {
        if (each) {
            each->seek(playerTime);
        }
    }
    setCurrentTime(playerTime);
    const std::optional<VideoSegment> slice = segmentAtCurrentTime();
    if ((slice ? std::optional(slice->id) : std::nullopt) != lastSegmentId_) {
        applyAudioState();
    }
    // Clicks passed again sound again.
    playedClickTimestamps_.clear();
    soundClicks(sourceTime(playerTime));
}

// Counts in kept time, so a step passes over a cut. With 4 to 6 cut out and 30 frames per second,
// one frame on from 3.99 is kept time 4.023, which is content time 6.023. The result is capped at
// the kept length.
void EditorViewModel::stepForward(int frames)
{
    const double rate = project_.frameRate();
    const double length = videoSegments().empty() ? project_.sourceDuration() : displayDuration();
    const double kept = std::min(currentKeptTime() + frames / rate, length);
    const double content = sliceTimeline().contentTimeForKeptTime(kept);
    seek(playerTimeOfContent(content));
}

// Subtracts on the player's own axis and stops at zero: one frame back from 0.02 at 30 frames per
// second would be -0.013, so it seeks to 0.
void EditorViewModel::stepBackward(int frames)
{
    const double rate = project_.frameRate();
    const double time = currentTime_ - frames / rate;
    seek(time > 0 ? time : 0);
}

// Brings the players in line with the slice under the playhead and remembers that slice, so
// handlePlaybackTick and seek can tell when it changes.
void EditorViewModel::applyAudioState()
{
    const std::optional<VideoSegment> slice = segmentAtCurrentTime();
    lastSegmentId_ = slice ? std::optional(slice->id) : std::nullopt;
    if (microphonePlayer_) {
        float volume = 1.0F;
        // Either mute wins over the slice's volume. Outside all slices an unmuted microphone plays
        // at full volume.
        if (edits().isMicrophoneMuted || (slice && slice->microphoneMuted)) {
            volume = 0;
        } else if (slice) {
            volume = slice->microphoneVolume;
        }
        microphonePlayer_->setVolume(volume);
    }
    setShouldHideCursorForCurrentSegment(slice && slice->hideCursor);
    // Setting a rate starts a player, so a paused editor must skip this. The slice's speed and the
    // document's rate multiply: a slice at 2 with a playback rate of 1.5 runs at 3, the same for
    // all three players.
    if (isPlaying_) {
        const float rate = (slice ? speedMultiplier(slice->speed) : 1.0F) * edits().playbackRate;
        for (const auto& each : {player_, cameraPlayer_, microphonePlayer_}) {
            if (each) {
                each->setRate(rate);
            }
        }
    }
}

// The screen player leads, and camera and microphone are moved to its time when they are too far
// off.
void EditorViewModel::correctPlayerDrift(double screenTime)
{
    const double now = services_.hostSeconds ? services_.hostSeconds() : hostTimeToSeconds(hostTimeNow());
    if (now - lastDriftCheckTime_ < kDriftCheckInterval) {
        return;
    }
    // Noted whether or not a correction follows, so a check that finds nothing also starts a new
    // interval.
    lastDriftCheckTime_ = now;
    // A faster rate turns the same delay into a larger time difference, so at rate 2 the limit is
    // 0.16. Rates below 1 keep 0.08.
    const double threshold = player_ ? std::max(static_cast<double>(player_->rate()), 1.0) * kDriftThreshold : kDriftThreshold;
    for (const auto& each : {cameraPlayer_, microphonePlayer_}) {
        if (!each) {
            continue;
        }
        const std::optional<double> duration = each->readyDuration();
        // Skips a stream that is not ready, and one shorter than the screen recording once the
        // screen has passed its end, where a seek could not bring them together. The negated
        // comparison also skips a duration that is not a number.
        if (!duration || !(screenTime < *duration)) {
            continue;
        }
        if (std::fabs(each->currentTime() - screenTime) > threshold) {
            // Our players land exactly, so the correction asks for no slack either way.
            each->seek(screenTime);
        }
    }
}

// The axis is built before the ranges are moved away, and the two must change together. No ranges
// means the players run over the whole recording, where player time equals content time.
void EditorViewModel::setPlayerRanges(std::optional<std::vector<TimeRange>> ranges)
{
    playerAxis_ = ranges ? KeptAxis(*ranges) : KeptAxis();
    playerRanges_ = std::move(ranges);
}

// With the ranges 0 to 4 and 6 to 10, player time 5 is content time 7.
double EditorViewModel::contentTimeOfPlayer(double playerTime) const
{
    return playerRanges_ ? playerAxis_.contentTime(playerTime) : playerTime;
}

// The reverse of contentTimeOfPlayer: with the same ranges, content time 7 is player time 5.
double EditorViewModel::playerTimeOfContent(double contentTime) const
{
    return playerRanges_ ? playerAxis_.keptTime(contentTime) : contentTime;
}

// Drops the failure flag, so its callers receive the original asset after a failure, just as when
// there was nothing to compose.
void EditorViewModel::makeComposition(const AssetPtr& asset, std::vector<MediaKind> kinds, std::vector<TimeRange> ranges,
                                      std::function<void(AssetPtr)> done)
{
    composeAsset(this, services_.media.get(), asset, std::move(kinds), std::move(ranges),
                 [done = std::move(done)](AssetPtr made, bool) { done(std::move(made)); });
}

// Brings the players to the document's current cuts. The media is composed first and the players
// are exchanged together in finish, so until then the old players and the old playerRanges_ still
// match.
void EditorViewModel::rebuildPlayers()
{
    if (isRebuildingPlayers_) {
        // A change during a rebuild is noted here, and finish then calls this again to compare
        // with the newest cuts. Several such changes lead to one further run.
        needsPlayerSync_ = true;
        return;
    }
    std::optional<std::vector<TimeRange>> ranges;
    if (!cutRanges().empty()) {
        ranges = sliceTimeline().keptRanges();
    }
    // Edits that leave the cuts alone end here, without new players.
    if (ranges == playerRanges_) {
        return;
    }
    isRebuildingPlayers_ = true;
    if (rebuildStarted_) {
        rebuildStarted_();
    }
    const bool wasPlaying = isPlaying_;
    // The position is carried over as content time, since the same player time means another
    // moment once the cuts differ.
    const double content = contentTimeOfPlayer(currentTime_);
    if (wasPlaying) {
        pause();
    }

    // The three streams are composed one after the other; each keeps its base asset when
    // there are no ranges or no recording.
    struct Rebuild {
        std::optional<std::vector<TimeRange>> ranges;
        bool wasPlaying;
        double content;
        AssetPtr screen, camera, microphone;
        bool fellBack = false;
    };
    // Shared by the callbacks, which still run after this function has returned.
    auto rebuild = std::make_shared<Rebuild>(Rebuild{ranges, wasPlaying, content, {}, {}, {}});
    const auto compose = [rebuild](EditorViewModel& model, const AssetPtr& base, std::vector<MediaKind> kinds,
                                   std::function<void(EditorViewModel&, AssetPtr)> next) {
        // Calls the next step at once with the base asset, which may be null when that stream was
        // not recorded.
        if (!rebuild->ranges || !base) {
            next(model, base);
            return;
        }
        composeAsset(&model, model.services_.media.get(), base, std::move(kinds), *rebuild->ranges,
                     [self = QPointer(&model), rebuild, next = std::move(next)](AssetPtr made, bool failed) {
                         // The view model may be gone when the media answers; the chain then
                         // simply stops.
                         if (!self) {
                             return;
                         }
                         // One failed stream is enough to set this for good. The chain still
                         // continues, and finish decides what to do.
                         rebuild->fellBack = rebuild->fellBack || failed;
                         next(*self, std::move(made));
                     });
    };
    const auto finish = [rebuild](EditorViewModel& model) {
        if (rebuild->fellBack) {
            // A stream left on its whole recording runs on content time, and the rest of
            // the editor reads player time by playerRanges: every stream goes back to its
            // base media so that all of them keep the one axis playerRanges names.
            rebuild->ranges.reset();
            rebuild->screen = model.baseVideoAsset_;
            rebuild->camera = model.baseCameraAsset_;
            rebuild->microphone = model.baseMicrophoneAsset_;
        }
        // A stream without an asset keeps the player it has, here and in the two cases below.
        if (rebuild->screen) {
            model.setupPlayer(rebuild->screen);
        }
        if (rebuild->camera) {
            model.setCameraPlayer(model.makeCameraPlayer(rebuild->camera));
        }
        if (rebuild->microphone) {
            model.setMicrophonePlayer(model.makeMicrophonePlayer(rebuild->microphone));
        }
        // Follows the new players and precedes seek and play, because play converts its start
        // position with these ranges.
        model.setPlayerRanges(rebuild->ranges);
        // If content time 7 was showing and the ranges are now 0 to 4 and 6 to 10, the seek goes
        // to 5; without ranges it goes to 7.
        model.seek(rebuild->ranges ? keptTimeForSourceTime(*rebuild->ranges, rebuild->content) : rebuild->content);
        // The second condition covers a play that was started during the rebuild: the new players
        // have no rate yet and need play to run.
        if (rebuild->wasPlaying || model.isPlaying_) {
            model.play();
        }
        // The waveform follows the cuts: it draws only what the new players play.
        if (model.project_.microphoneAudioURL) {
            model.generateWaveform(*model.project_.microphoneAudioURL);
        }
        // Cleared before the repeat below, which would otherwise just set needsPlayerSync_ again
        // and return.
        model.isRebuildingPlayers_ = false;
        if (model.needsPlayerSync_) {
            model.needsPlayerSync_ = false;
            model.rebuildPlayers();
        }
    };
    // Composes the screen, then the camera, then the microphone, and finishes after the last. The
    // kinds listed first are the ones each stream cannot be composed without.
    postTo(this, [compose, finish, rebuild](EditorViewModel& model) {
        compose(model, model.baseVideoAsset_, {MediaKind::video, MediaKind::audio},
                [compose, finish, rebuild](EditorViewModel& m, AssetPtr screen) {
                    rebuild->screen = std::move(screen);
                    compose(m, m.baseCameraAsset_, {MediaKind::video}, [compose, finish, rebuild](EditorViewModel& m2, AssetPtr camera) {
                        rebuild->camera = std::move(camera);
                        compose(m2, m2.baseMicrophoneAsset_, {MediaKind::audio},
                                [finish, rebuild](EditorViewModel& m3, AssetPtr microphone) {
                                    rebuild->microphone = std::move(microphone);
                                    finish(m3);
                                });
                    });
                });
    });
}

} // namespace tavren
