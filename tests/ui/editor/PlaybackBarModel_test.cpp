// The playback bar's texts and states, and its speed button, against a view model with
// fake players.

#include "editor/ProjectFixtures.h"
#include "ui/editor/PlaybackBarModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavren::test {
namespace {

TEST(PlaybackBarModel, TimeTextsCutToWholeSeconds)
{
    struct Case {
        double seconds;
        const char* expected;
    };
    const Case cases[] = {
        {0, "00:00:00"},
        {59.999, "00:00:59"},
        {3600 + 120 + 5.9, "01:02:05"},
        {100 * 3600, "100:00:00"},
        {std::nan(""), "00:00:00"},
        {std::numeric_limits<double>::infinity(), "00:00:00"},
        {1e300, "00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatPlaybackTime(c.seconds), c.expected) << c.seconds;
    }
}

TEST(PlaybackBarModel, SpeedCyclesThroughItsListAndStrangeRatesRestartAtOne)
{
    struct Case {
        float rate;
        float next;
        const char* label;
    };
    const Case cases[] = {
        {1, 2, "1x"}, {2, 4, "2x"}, {4, 8, "4x"}, {8, 1, "8x"}, {1.5F, 1, "1x"}, {0.5F, 1, "0x"},
        {std::nanf(""), 1, "0x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextPlaybackSpeed(c.rate), c.next) << c.rate;
        EXPECT_EQ(playbackSpeedLabel(c.rate), c.label) << c.rate;
    }
}

TEST(PlaybackBarModel, StateShowsThePlayheadOnTheOutputAxisAndTheZoomSlidersLimits)
{
    Editor editor;
    editor.setRecording(20);
    editor.attachPlayers();
    // The first 10 s of content at double speed, then 10 s as recorded: 15 s of output.
    editor.model.setVideoSegments({slice(0, 10, SegmentSpeed::x2), slice(10, 20)});
    editor.screen->time = 12;
    editor.model.setCurrentTime(12);
    PlaybackBarState state = playbackBarState(editor.model);
    EXPECT_EQ(state.currentTime, "00:00:07");
    EXPECT_EQ(state.totalTime, "00:00:15");
    EXPECT_FALSE(state.isPlaying);
    EXPECT_EQ(state.speedLabel, "1x");
    EXPECT_EQ(state.sliceTooltip, "Enable slice mode");
    EXPECT_TRUE(state.zoomEnabled);
    EXPECT_EQ(state.zoomTooltip, "Timeline zoom \u2014 Whole recording visible");

    editor.model.setTimelineZoomLevel(1);
    editor.model.setIsSliceModeEnabled(true);
    state = playbackBarState(editor.model);
    EXPECT_EQ(state.zoomLevel, 1);
    EXPECT_EQ(state.zoomTooltip, "Timeline zoom \u2014 2 seconds visible");
    EXPECT_EQ(state.sliceTooltip, "Disable slice mode");

    // Two seconds of output or less: nothing to zoom into.
    editor.model.setVideoSegments({slice(0, 4, SegmentSpeed::x2)});
    editor.model.setTimelineVisibleSeconds(std::nullopt);
    state = playbackBarState(editor.model);
    EXPECT_FALSE(state.zoomEnabled);
    EXPECT_EQ(state.zoomTooltip, "Timeline zoom \u2014 Whole recording visible");
}

TEST(PlaybackBarModel, SpeedClickIsOneUndoStepAndReachesThePlayersOnlyWhilePlaying)
{
    FixtureProject folder;
    folder.writeScreen(3);
    ProjectEditor editor;
    editor.load(folder.path());
    ASSERT_TRUE(editor.model.isLoaded());
    ASSERT_FALSE(editor.media->made.empty());
    const std::shared_ptr<FakePlayer> player = editor.media->made.front(); // the screen's

    cyclePlaybackSpeed(editor.model);
    EXPECT_EQ(editor.model.playbackRate(), 2.0F);
    EXPECT_EQ(player->currentRate, 0.0F) << "paused players keep their rate";
    EXPECT_NE(folder.readText("editor-state.json").find("\"playbackRate\": 2"), std::string::npos);

    editor.model.play();
    EXPECT_EQ(player->currentRate, 2.0F);
    cyclePlaybackSpeed(editor.model);
    EXPECT_EQ(player->currentRate, 4.0F);

    editor.model.undo();
    EXPECT_EQ(editor.model.playbackRate(), 2.0F);
    editor.model.undo();
    EXPECT_EQ(editor.model.playbackRate(), 1.0F);
    EXPECT_FALSE(editor.model.undoRedoManager().undo()) << "two clicks, two steps";
}

} // namespace
} // namespace tavren::test
