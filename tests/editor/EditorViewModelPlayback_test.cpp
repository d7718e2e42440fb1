// The playback steps the editing operations rely on: seeking, pausing and applying the
// slice under the playhead to the players.

#include "EditorFixtures.h"

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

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
        editor.model.setPlaybackRate(1.5F);
        editor.model.setIsMicrophoneMuted(c.globalMute);
        editor.model.setIsPlaying(true);
        editor.model.seek(c.playhead);
        // A seek applies the slice only when it differs from the last one applied.
        editor.model.applyAudioState();
        EXPECT_EQ(editor.microphone->volume, c.volume) << c.name;
        EXPECT_EQ(editor.screen->rate(), c.rate) << c.name;
        EXPECT_EQ(editor.camera->rate(), c.rate) << c.name;
        EXPECT_EQ(editor.model.shouldHideCursorForCurrentSegment(), c.hideCursor) << c.name;
        ASSERT_EQ(editor.screen->seeks.size(), 1U) << c.name;
        EXPECT_EQ(editor.screen->seeks[0].time, c.playhead) << c.name;
        EXPECT_EQ(editor.screen->seeks[0].toleranceBefore, 0) << c.name;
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
    editor.model.applyAudioState();
    EXPECT_EQ(editor.screen->rate(), 0);

    editor.model.setIsPlaying(true);
    editor.model.applyAudioState();
    editor.model.pause();
    EXPECT_FALSE(editor.model.isPlaying());
    for (const auto& player : {editor.screen, editor.camera, editor.microphone}) {
        EXPECT_EQ(player->pauses, 1);
        EXPECT_EQ(player->rate(), 0);
    }
}

} // namespace
} // namespace tavren::test
