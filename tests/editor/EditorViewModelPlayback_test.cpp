// The playback steps the editing operations rely on: seeking, pausing and applying the
// slice under the playhead to the players.

#include "EditorFixtures.h"
#include "platform/DebugLog.h"

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

// Drives the editor's view model through seeks, ticks, frame steps and player rebuilds, and checks
// what reaches the fake screen, camera and microphone players. The first two tests attach their
// players directly; most of the later ones use PlayingEditor, whose players come from the model's
// own setup, and probe() reaches steps that are not public. Observer ticks, compositions and
// rebuilds finish inside settle(), so checks before and after it see different states. Two time
// axes run through the tests: content time in the recording and kept time with the cuts removed.
// The model's player ranges say which of them the players and the playhead use.
TEST(EditorViewModelPlayback, AudioStateFollowsTheSliceUnderThePlayhead)
{
    struct Case {
        const char* name;
        double playhead;
        bool globalMute;
        float volume;
        float rate;
        bool hideCursor;
    };
    // The slice runs at x2 and the document at 1.5, so inside it the players get 2 * 1.5 = 3. At
    // 12 the playhead is past the slice's end at 10: volume falls back to 1, rate to the
    // document's 1.5, and the cursor is shown. Global mute wins over the slice's 0.4 but leaves
    // the rate alone.
    const Case cases[] = {
        {"in a slice", 5, false, 0.4F, 2 * 1.5F, true},
        {"global mute", 5, true, 0, 2 * 1.5F, true},
        {"in no slice", 12, false, 1, 1.5F, false},
    };
    for (const Case& c : cases) {
        Editor editor;
        editor.setRecording(20);
        editor.attachPlayers();
        VideoSegment s = slice(0, 10, SegmentSpeed::x2);
        s.microphoneVolume = 0.4F;
        s.hideCursor = true;
        editor.model.setVideoSegments({s});
        editor.model.document().set(&EditorStateSnapshot::playbackRate, 1.5F);
        editor.model.document().set(&EditorStateSnapshot::isMicrophoneMuted, c.globalMute);
        editor.model.setIsPlaying(true);
        editor.model.seek(c.playhead);
        // A seek applies the slice only when it differs from the last one applied.
        probe(editor.model).applyAudioState();
        EXPECT_EQ(editor.microphone->volume, c.volume) << c.name;
        EXPECT_EQ(editor.screen->rate(), c.rate) << c.name;
        EXPECT_EQ(editor.camera->rate(), c.rate) << c.name;
        EXPECT_EQ(editor.model.shouldHideCursorForCurrentSegment(), c.hideCursor) << c.name;
        // One seek per player means that applying the audio state changes volume and rate without
        // moving the playhead again.
        ASSERT_EQ(editor.screen->seeks.size(), 1U) << c.name;
        EXPECT_EQ(editor.screen->seeks[0].time, c.playhead) << c.name;
        EXPECT_EQ(editor.microphone->seeks.size(), 1U) << c.name;
        EXPECT_EQ(editor.model.currentTime(), c.playhead) << c.name;
    }
}

TEST(EditorViewModelPlayback, PausedPlayersKeepTheirRatesAndPauseStopsAllThree)
{
    Editor editor;
    editor.setRecording(20);
    editor.attachPlayers();
    editor.model.setVideoSegments({slice(0, 10, SegmentSpeed::x4)});
    // The slice asks for x4, but a nonzero rate would start a player, so while paused the rate has
    // to stay 0.
    probe(editor.model).applyAudioState();
    EXPECT_EQ(editor.screen->rate(), 0);

    editor.model.setIsPlaying(true);
    probe(editor.model).applyAudioState();
    editor.model.pause();
    EXPECT_FALSE(editor.model.isPlaying());
    // One pause per player shows that pause() reaches all three and that applying the state while
    // paused did not pause them an extra time.
    for (const auto& player : {editor.screen, editor.camera, editor.microphone}) {
        EXPECT_EQ(player->pauses, 1);
        EXPECT_EQ(player->rate(), 0);
    }
}

} // namespace
} // namespace tavren::test

namespace tavren::test {
namespace {

// An editor whose three players came from the media layer, with base assets and a 60 fps
// recording of `length` seconds.
struct PlayingEditor : Editor {
    // The base assets are kept as members because the media fake looks tracks up by asset pointer.
    // Another asset made from the same path would not find them.
    std::shared_ptr<const MediaAsset> screenBase = MediaAsset::ofFile("/project/screen.mov");
    std::shared_ptr<const MediaAsset> cameraBase = MediaAsset::ofFile("/project/camera.mov");
    std::shared_ptr<const MediaAsset> microphoneBase = MediaAsset::ofFile("/project/microphone.m4a");

    // The players are built after the base assets are set and before the tracks are registered;
    // the tracks matter once a composition is made from a base asset.
    explicit PlayingEditor(double length = 30)
    {
        setRecording(length);
        probe(model).setBaseVideoAsset(screenBase);
        probe(model).setBaseCameraAsset(cameraBase);
        probe(model).setBaseMicrophoneAsset(microphoneBase);
        probe(model).setupPlayer(screenBase);
        probe(model).setCameraPlayer(probe(model).makeCameraPlayer(cameraBase));
        probe(model).setMicrophonePlayer(probe(model).makeMicrophonePlayer(microphoneBase));
        // Builds one piece per kind, covering the file from zero and placed at zero. The length is
        // cut to whole seconds by the cast, so a fractional `length` would give tracks shorter
        // than the recording.
        const auto whole = [&](const char* file, std::vector<MediaKind> kinds) {
            Composition tracks;
            for (const MediaKind kind : kinds) {
                tracks.pieces.push_back({file, kind, MediaTime::zero(), MediaTime{static_cast<std::int64_t>(length), 1},
                                         MediaTime::zero()});
            }
            return tracks;
        };
        media->tracks[screenBase.get()] = whole("/project/screen.mov", {MediaKind::video, MediaKind::audio});
        media->tracks[cameraBase.get()] = whole("/project/camera.mov", {MediaKind::video});
        media->tracks[microphoneBase.get()] = whole("/project/microphone.m4a", {MediaKind::audio});
    }
    // The accessors look the player up on every call, because a rebuild replaces it. A reference
    // taken before a rebuild does not follow to the new player. The cast relies on the media fake
    // having made the player.
    FakePlayer& screenPlayer() const { return static_cast<FakePlayer&>(*probe(model).player()); }
    FakePlayer& cameraPlayer() const { return static_cast<FakePlayer&>(*probe(model).cameraPlayer()); }
    FakePlayer& microphonePlayer() const { return static_cast<FakePlayer&>(*probe(model).microphonePlayer()); }
};

// Flattens a composition into plain tuples of kind, source start, length and target start, in
// seconds, so a whole layout compares in one expectation. The file of each piece is left out, and
// the order of pieces is kept.
std::vector<std::tuple<MediaKind, double, double, double>> layout(const MediaAsset& asset)
{
    std::vector<std::tuple<MediaKind, double, double, double>> result;
    for (const CompositionPiece& piece : asset.composition().pieces) {
        result.emplace_back(piece.kind, piece.sourceStart.seconds(), piece.sourceDuration.seconds(),
                            piece.targetStart.seconds());
    }
    return result;
}

// A tick compares the camera and microphone with the screen's time and seeks those that have
// drifted too far. The screen player is never corrected, since the others are measured against it.
TEST(EditorViewModelPlayback, DriftCheckReseeksCameraAndMicrophoneBeyondTheThreshold)
{
    struct Case {
        const char* name;
        SegmentSpeed speed;
        float playbackRate;
        double offset; // camera and microphone behind the screen by this much
        bool reseeks;
    };
    // The cases bracket the threshold: between 0.07 and 0.09 s at rate 1, and between 0.15 and
    // 0.17 s at rate 2. It therefore grows with the playback rate, as the same lag in real time
    // covers more content when playing faster. At rate 0.5 a drift of 0.09 s is still corrected.
    const Case cases[] = {
        {"rate 1, 0.09 s off", SegmentSpeed::x1, 1, 0.09, true},
        {"rate 1, 0.07 s off", SegmentSpeed::x1, 1, 0.07, false},
        {"rate 2, 0.17 s off", SegmentSpeed::x1, 2, 0.17, true},
        {"rate 2, 0.15 s off", SegmentSpeed::x1, 2, 0.15, false},
        {"rate 0.5, 0.09 s off", SegmentSpeed::x1, 0.5F, 0.09, true},
    };
    for (const Case& c : cases) {
        PlayingEditor editor;
        editor.model.setVideoSegments({slice(0, 30, c.speed)});
        editor.model.document().set(&EditorStateSnapshot::playbackRate, c.playbackRate);
        editor.cameraPlayer().ready = 30;
        editor.microphonePlayer().ready = 30;
        editor.model.play();
        // The two players are moved to opposite sides of the screen's time, for example 9.91 and
        // 10.09 around 10, so the check has to use the size of the difference and not its sign.
        editor.cameraPlayer().time = 10 - c.offset;
        editor.microphonePlayer().time = 10 + c.offset;
        *editor.clock += 1.0;
        // The clock has moved a full second since play(), which itself counts as a check; without
        // that step this tick would be too early to compare anything.
        probe(editor.model).handlePlaybackTick(10);
        for (FakePlayer* player : {&editor.cameraPlayer(), &editor.microphonePlayer()}) {
            // Zero seeks in the small-drift cases also shows that play() did not seek these
            // players by itself.
            ASSERT_EQ(player->seeks.size(), c.reseeks ? 1U : 0U) << c.name;
            if (c.reseeks) {
                EXPECT_EQ(player->seeks[0].time, 10) << c.name;
            }
        }
        EXPECT_TRUE(editor.screenPlayer().seeks.empty()) << c.name << ": the screen player is the clock";
    }
}

// Follows one clock through the test: play at 0, no check at 0.5, a check at 1.1, none at 1.6. The
// interval is counted from the last check and not from the last tick.
TEST(EditorViewModelPlayback, DriftIsCheckedOnceASecondAndOnlyOnReadyPlayersWithinTheirLength)
{
    PlayingEditor editor;
    editor.cameraPlayer().ready = 30;
    editor.microphonePlayer().ready = 30;
    editor.model.play(); // counts as a check
    editor.cameraPlayer().time = 5;
    *editor.clock += 0.5;
    probe(editor.model).handlePlaybackTick(10);
    EXPECT_TRUE(editor.cameraPlayer().seeks.empty()) << "half a second after the start of playback";
    *editor.clock += 0.6;
    probe(editor.model).handlePlaybackTick(10);
    EXPECT_EQ(editor.cameraPlayer().seeks.size(), 1U);
    *editor.clock += 0.5;
    // Puts the camera back out of step, so that only the interval can be the reason for the
    // missing seek on the next tick.
    editor.cameraPlayer().time = 5;
    probe(editor.model).handlePlaybackTick(10);
    EXPECT_EQ(editor.cameraPlayer().seeks.size(), 1U) << "two ticks 0.5 s apart check once";

    // Not ready, or the playhead past the player's end: left alone.
    editor.cameraPlayer().ready.reset();
    // The tick is at 10, beyond the 9 s this player has ready, so a seek there would have no
    // target even though its time of 2 is far off.
    editor.microphonePlayer().ready = 9;
    editor.microphonePlayer().time = 2;
    *editor.clock += 1;
    probe(editor.model).handlePlaybackTick(10);
    EXPECT_EQ(editor.cameraPlayer().seeks.size(), 1U);
    EXPECT_EQ(editor.microphonePlayer().seeks.size(), 1U);

    // Paused: ticks never check.
    editor.model.pause();
    // The camera is ready again and the clock is well past the interval, which leaves the pause as
    // the reason for not checking.
    editor.cameraPlayer().ready = 30;
    *editor.clock += 5;
    probe(editor.model).handlePlaybackTick(10);
    EXPECT_EQ(editor.cameraPlayer().seeks.size(), 1U);
}

// A tick sets the playhead and, on entering another slice, applies that slice's sound. It arrives
// through the screen player's observer, so it takes effect on the next settle() and not inside
// tick().
TEST(EditorViewModelPlayback, TicksMoveThePlayheadAndApplyTheSliceTheyEnter)
{
    PlayingEditor editor;
    VideoSegment quiet = slice(10, 20);
    quiet.microphoneMuted = true;
    editor.model.setVideoSegments({slice(0, 10), quiet});
    editor.model.play();
    // Lets the work started by play() finish first, so that the tick below is the only thing still
    // waiting.
    editor.settle(); // ticks are delivered through the observer as steps of their own
    editor.screenPlayer().tick(12);
    EXPECT_EQ(editor.model.currentTime(), 0) << "delivered as a separate step";
    editor.settle();
    EXPECT_EQ(editor.model.currentTime(), 12);
    EXPECT_EQ(probe(editor.model).lastSegmentId(), quiet.id);
    // The slice from 10 to 20 is muted, so entering it at 12 has to bring the microphone down to 0
    // without a seek from the user.
    EXPECT_EQ(editor.microphonePlayer().volume, 0);

    // A player can report a time that is not a number. Storing it would spoil every later
    // comparison with the playhead, so such ticks are dropped and 12 stays.
    probe(editor.model).handlePlaybackTick(std::nan(""));
    probe(editor.model).handlePlaybackTick(INFINITY);
    EXPECT_EQ(editor.model.currentTime(), 12);
}

// Reaching the end stops playback but does not rewind; going back to the start is left to the next
// play().
TEST(EditorViewModelPlayback, PlayingToTheEndPausesAllThreeAndKeepsThePlayhead)
{
    PlayingEditor editor;
    editor.model.play();
    probe(editor.model).handlePlaybackTick(30);
    editor.screenPlayer().playToEnd();
    editor.settle();
    EXPECT_FALSE(editor.model.isPlaying());
    for (FakePlayer* player : {&editor.screenPlayer(), &editor.cameraPlayer(), &editor.microphonePlayer()}) {
        EXPECT_EQ(player->rate(), 0);
    }
    EXPECT_EQ(editor.model.currentTime(), 30);
}

// play() rewinds when the playhead is almost at the end of the kept timeline. With 0.05 s left it
// starts over, with 0.2 s left it carries on from where it is.
TEST(EditorViewModelPlayback, PlayNearTheEndStartsAgainFromTheFirstKeptRange)
{
    struct Case {
        double beforeEnd;
        std::optional<double> seeksTo;
    };
    for (const Case c : {Case{0.05, 2.0}, Case{0.2, std::nullopt}}) {
        PlayingEditor editor(20);
        editor.model.setVideoSegments({slice(2, 8), slice(12, 20)}); // 14 s kept
        // Puts the model on the kept axis without a rebuild. The slices keep 6 + 8 = 14 s, so the
        // seek below is counted from 14 and not from the recording's 20.
        probe(editor.model).setPlayerRanges(std::vector<TimeRange>{{2, 8}, {12, 20}});
        editor.model.seek(14 - c.beforeEnd);
        // Drops the seek that positioned the playhead, so that what remains was made by play().
        editor.screenPlayer().seeks.clear();
        editor.model.play();
        if (c.seeksTo) {
            // Content 2 is kept time 0 on the players' axis.
            ASSERT_EQ(editor.screenPlayer().seeks.size(), 1U) << c.beforeEnd;
            EXPECT_EQ(editor.screenPlayer().seeks[0].time, 0) << c.beforeEnd;
        } else {
            EXPECT_TRUE(editor.screenPlayer().seeks.empty()) << c.beforeEnd;
        }
        EXPECT_TRUE(editor.model.isPlaying());
        // The rate is checked in both cases: rewinding must not leave the player stopped.
        EXPECT_EQ(editor.screenPlayer().rate(), 1) << "playback starts through the rates";
    }
}

// A step moves the playhead by one frame length, 1 divided by the recording's frame rate, and
// seeks the players to the same place. Without metadata it counts 60 frames a second.
TEST(EditorViewModelPlayback, StepsMoveByWholeFramesWithinTheKeptTimeline)
{
    struct Case {
        const char* name;
        std::optional<std::int64_t> frameRate; // none: no metadata
        double from;
        bool forward;
        double to;
    };
    // The first two cases hit the limits: 0.01 - 1/60 is below zero and stops at 0, and a step
    // forward from 10 stays at 10. The others show the plain step, such as 1 + 1/30.
    const Case cases[] = {
        {"back at 0.01 s", 60, 0.01, false, 0},
        {"forward at the end", 60, 10, true, 10},
        {"forward at 30 fps", 30, 1, true, 1 + 1.0 / 30},
        {"forward without metadata", std::nullopt, 1, true, 1 + 1.0 / 60},
        {"back without metadata", std::nullopt, 1, false, 1 - 1.0 / 60},
    };
    for (const Case& c : cases) {
        PlayingEditor editor(10);
        editProject(editor.model, [&c](LoadedProject& project) {
            if (c.frameRate) {
                project.metadata->frameRate = *c.frameRate;
            } else {
                project.metadata.reset();
            }
        });
        editor.model.seek(c.from);
        if (c.forward) {
            editor.model.stepForward(1);
        } else {
            editor.model.stepBackward(1);
        }
        // The frame lengths are not exact in binary, hence the tolerance; the player is checked
        // too, so that the picture and the playhead cannot part.
        EXPECT_NEAR(editor.model.currentTime(), c.to, 1e-9) << c.name;
        EXPECT_NEAR(editor.screenPlayer().seeks.back().time, c.to, 1e-9) << c.name;
    }
}

// makeComposition cuts the wanted ranges out of an asset's tracks and places them one after
// another. Within a range a track keeps its offset, so sound that starts late in the recording
// still starts late in the result.
TEST(EditorViewModelPlayback, MakeCompositionLaysRangesBackToBackKeepingTracksAligned)
{
    Editor editor;
    const auto asset = MediaAsset::ofFile("/project/screen.mov");
    Composition tracks;
    tracks.pieces.push_back({"/project/screen.mov", MediaKind::video, MediaTime::zero(), MediaTime{10, 1}, MediaTime::zero()});
    // The audio begins one second into the file, which makes a wrong alignment visible: laying it
    // from the start of the range would move it a second early.
    tracks.pieces.push_back({"/project/screen.mov", MediaKind::audio, MediaTime{1, 1}, MediaTime{9, 1}, MediaTime{1, 1}});
    editor.media->tracks[asset.get()] = tracks;
    std::shared_ptr<const MediaAsset> made;
    probe(editor.model).makeComposition(asset, {MediaKind::video, MediaKind::audio}, {{0, 2}, {5, 7}},
                                 [&](auto result) { made = result; });
    editor.settle();
    // Getting the asset itself back is the fallback result, so a different pointer is needed
    // before the layout means anything.
    ASSERT_TRUE(made && made != asset);
    using Piece = std::tuple<MediaKind, double, double, double>; // kind, source start, length, target start
    // The range from 0 to 2 holds audio only from 1, giving one second at target 1 with a gap
    // before it. The range from 5 to 7 follows at target 2, where the first one ended, with both
    // tracks whole.
    EXPECT_EQ(layout(*made), (std::vector<Piece>{{MediaKind::video, 0, 2, 0},
                                                 {MediaKind::audio, 1, 1, 1},
                                                 {MediaKind::video, 5, 2, 2},
                                                 {MediaKind::audio, 5, 2, 2}}));
    EXPECT_EQ(made->composition().duration(), (MediaTime{4, 1}));

    // A composition of a composition reaches through to the files.
    std::shared_ptr<const MediaAsset> nested;
    // The media fake knows only tracks registered for an asset, so the composed asset needs its
    // own entry before it can be cut again.
    editor.media->tracks[made.get()] = made->composition();
    probe(editor.model).makeComposition(made, {MediaKind::video}, {{1, 3}}, [&](auto result) { nested = result; });
    editor.settle();
    ASSERT_TRUE(nested);
    // The cut from 1 to 3 crosses the join at 2: its first second comes from file time 1 and its
    // second from file time 5, placed at 0 and 1.
    EXPECT_EQ(layout(*nested), (std::vector<Piece>{{MediaKind::video, 1, 1, 0}, {MediaKind::video, 5, 1, 1}}));
}

// When no composition can be made, the callback still gets a usable asset, the one passed in. A
// missing track is an ordinary case and stays quiet, while tracks that cannot be read leave one
// log line.
TEST(EditorViewModelPlayback, MakeCompositionFallsBackToTheAssetItself)
{
    Editor editor;
    const auto camera = MediaAsset::ofFile("/project/camera.mov");
    Composition soundOnly;
    soundOnly.pieces.push_back({"/project/camera.mov", MediaKind::audio, MediaTime::zero(), MediaTime{5, 1}, MediaTime::zero()});
    editor.media->tracks[camera.get()] = soundOnly;
    // No tracks are registered for this asset, which makes the fake fail to read it.
    const auto unreadable = MediaAsset::ofFile("/project/broken.mov");
    DebugLogCapture log;
    std::vector<std::shared_ptr<const MediaAsset>> made;
    probe(editor.model).makeComposition(camera, {MediaKind::video}, {{0, 2}}, [&](auto result) { made.push_back(result); });
    editor.settle();
    EXPECT_TRUE(log.lines().empty()) << "no video track: the asset itself, without a log";
    probe(editor.model).makeComposition(unreadable, {MediaKind::video}, {{0, 2}}, [&](auto result) { made.push_back(result); });
    editor.settle();
    // Compares pointers, so this holds only if the very assets passed in come back, in the order
    // of the calls.
    EXPECT_EQ(made, (std::vector{camera, unreadable}));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"[EditorViewModel] Failed to create composition: unreadable"});
}

// A rebuild pauses, composes new assets from the slices, swaps the players and then restores
// position, playback and picture size. The playhead's number changes while the content under it
// stays the same.
TEST(EditorViewModelPlayback, RebuildReplacesThePlayersAndKeepsThePlayheadOnItsContent)
{
    PlayingEditor editor;
    editor.model.setVideoSegments({slice(0, 10), slice(20, 30)});
    editor.model.seek(25); // content 25 on the whole-recording players
    editor.model.play();
    editor.model.setScreenPictureSize(QSize(960, 600));
    // Holding the old player keeps it alive after the swap, so its observers can still be examined
    // at the end.
    const auto oldScreen = probe(editor.model).player();
    EXPECT_EQ(static_cast<FakePlayer&>(*oldScreen).pictureSize, QSize(960, 600));
    editor.forget();

    probe(editor.model).rebuildPlayers();
    EXPECT_TRUE(probe(editor.model).isRebuildingPlayers());
    EXPECT_FALSE(editor.model.isPlaying()) << "paused while rebuilding";
    editor.settle();

    EXPECT_FALSE(probe(editor.model).isRebuildingPlayers());
    EXPECT_EQ(editor.model.playerRanges(), (std::vector<TimeRange>{{0, 10}, {20, 30}}));
    ASSERT_NE(probe(editor.model).player(), oldScreen);
    // The screen player now runs on a composed asset of 10 + 10 = 20 s in place of the whole
    // recording.
    EXPECT_NE(editor.screenPlayer().asset, editor.screenBase);
    EXPECT_EQ(editor.screenPlayer().asset->composition().duration(), (MediaTime{20, 1}));
    // The camera is a picture stream here and must stay silent beside the microphone; the new
    // players have to be given this again, as the old settings went with the old players.
    EXPECT_TRUE(editor.cameraPlayer().muted);
    EXPECT_FALSE(editor.microphonePlayer().muted);
    // The slice from 0 to 10 gives 10 s, and content 25 lies 5 s into the slice from 20, so the
    // playhead becomes 10 + 5 = 15.
    EXPECT_EQ(editor.model.currentTime(), 15) << "content 25 is kept time 15";
    EXPECT_EQ(editor.screenPlayer().seeks.back().time, 15);
    EXPECT_TRUE(editor.model.isPlaying());
    EXPECT_EQ(editor.screenPlayer().rate(), 1);
    // Exactly one tick observer: none would freeze the playhead, and two would handle each tick
    // twice.
    EXPECT_EQ(editor.screenPlayer().timeObservers.size(), 1U);
    EXPECT_EQ(editor.screenPlayer().pictureSize, QSize(960, 600)) << "the preview's size outlives the player";
    EXPECT_TRUE(static_cast<FakePlayer&>(*oldScreen).timeObservers.empty()) << "the old player's tick is removed";
    EXPECT_TRUE(static_cast<FakePlayer&>(*oldScreen).endObservers.empty());
}

// Requests made while a rebuild runs do not start another. They raise a flag, and when the running
// one ends a single further rebuild reads the slices as they are at that moment.
TEST(EditorViewModelPlayback, RequestsDuringARebuildFoldIntoOneMoreFromTheSlicesThen)
{
    PlayingEditor editor;
    editor.model.setVideoSegments({slice(0, 10), slice(20, 30)});
    probe(editor.model).rebuildPlayers();
    editor.model.setVideoSegments({slice(0, 5), slice(20, 30)});
    probe(editor.model).rebuildPlayers();
    editor.model.setVideoSegments({slice(0, 4), slice(20, 30)});
    probe(editor.model).rebuildPlayers();
    EXPECT_TRUE(probe(editor.model).needsPlayerSync());
    editor.settle();
    // Two rebuilds for three requests: the first with the slices from its own start, the second
    // with the latest. The cut at 5 was replaced before its turn and is never built.
    EXPECT_EQ(editor.rebuilds, (std::vector<std::optional<std::vector<TimeRange>>>{
                                   std::vector<TimeRange>{{0, 10}, {20, 30}}, std::vector<TimeRange>{{0, 4}, {20, 30}}}));
    EXPECT_EQ(editor.model.playerRanges(), (std::vector<TimeRange>{{0, 4}, {20, 30}}));
    EXPECT_FALSE(probe(editor.model).needsPlayerSync());
    EXPECT_FALSE(probe(editor.model).isRebuildingPlayers());

    // The same cuts again cost nothing.
    editor.forget();
    probe(editor.model).rebuildPlayers();
    EXPECT_TRUE(editor.rebuilds.empty());
}

// If one stream cannot be composed, all three go back to their base assets. Mixing them would make
// one player time mean different content on different streams.
TEST(EditorViewModelPlayback, RebuildThatCannotComposeKeepsEveryStreamOnContentTime)
{
    PlayingEditor editor;
    editor.media->tracks.erase(editor.cameraBase.get()); // the camera's tracks cannot be read
    editor.model.setVideoSegments({slice(0, 10), slice(20, 30)});
    editor.model.seek(25);
    DebugLogCapture log;
    probe(editor.model).rebuildPlayers();
    editor.settle();
    EXPECT_TRUE(log.contains("[EditorViewModel] Failed to create composition: unreadable"));
    // No ranges means the players are on content time, so times need no mapping through the cuts.
    EXPECT_EQ(editor.model.playerRanges(), std::nullopt);
    for (const auto& [player, base] : {std::pair(&editor.screenPlayer(), editor.screenBase),
                                       std::pair(&editor.cameraPlayer(), editor.cameraBase),
                                       std::pair(&editor.microphonePlayer(), editor.microphoneBase)}) {
        EXPECT_EQ(player->asset, base);
    }
    EXPECT_EQ(editor.model.currentTime(), 25);
    // The playhead is still 25 and maps to itself, where a player on kept time would have needed
    // 15.
    EXPECT_EQ(editor.model.sourceTime(editor.model.currentTime()), 25);
}

// The model watches the item status of players made by a rebuild too, so a late failure reaches
// the project's load error. An empty message from the player is replaced by a general one, so that
// something is shown.
TEST(EditorViewModelPlayback, EveryScreenItemShowsItsFailure)
{
    struct Case {
        const char* error;
        const char* shown;
    };
    for (const Case c : {Case{"Codec not supported", "Codec not supported"}, Case{"", "Failed to load video"}}) {
        PlayingEditor editor;
        editor.model.setVideoSegments({slice(0, 10), slice(20, 30)});
        probe(editor.model).rebuildPlayers();
        editor.settle();
        // Becoming ready comes first and leaves the error unset, which shows that the text below
        // comes from the failure.
        editor.screenPlayer().changeStatus(EditorPlayer::ItemStatus::readyToPlay);
        editor.settle();
        EXPECT_EQ(editor.model.project().loadError, std::nullopt);
        editor.screenPlayer().changeStatus(EditorPlayer::ItemStatus::failed, c.error);
        editor.settle();
        EXPECT_EQ(editor.model.project().loadError, c.shown);
    }
}

// The list holds clicks that have already sounded. A seek can go back over them, and entries left
// behind would keep them silent.
TEST(EditorViewModelPlayback, SeekEmptiesThePlayedClicks)
{
    PlayingEditor editor;
    probe(editor.model).setPlayedClickTimestamps({1.0, 2.0});
    editor.model.seek(3);
    EXPECT_TRUE(probe(editor.model).playedClickTimestamps().empty());
}

} // namespace
} // namespace tavren::test
