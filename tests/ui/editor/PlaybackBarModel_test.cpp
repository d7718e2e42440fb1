// The playback bar's texts and states, and its speed button, against a view model with
// fake players.

#include "editor/ProjectFixtures.h"
#include "ui/editor/PlaybackBarModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavren::test {
namespace {

// The bar's clock and the timeline read one playhead alike: in the timeline's format, and
// as the second of the point the timeline draws it on. On a 17 s project 1394 points wide
// the 0:09 tick stands at 738 points; a click on it lands a hair before 9 s.
TEST(PlaybackBarModel, TimesReadAsTheTimelineReadsThem)
{
    Editor editor;
    editor.setRecording(17);
    editor.attachPlayers();
    const TimeRuler timeline{17, 1394, {}};
    struct Case {
        double x; // where the timeline draws the playhead
        const char* current;
    };
    const Case cases[] = {{0, "0:00"}, {737.0, "0:08"}, {737.6, "0:09"}, {738.0, "0:09"}, {1393.9, "0:17"}};
    for (const Case& c : cases) {
        const double time = c.x / 1394 * 17;
        editor.screen->time = time;
        editor.model.setCurrentTime(time);
        const PlaybackBarState state = playbackBarState(editor.model, timeline);
        EXPECT_EQ(state.currentTime, c.current) << c.x;
        EXPECT_EQ(state.currentTime, timeline.playheadLabel(time)) << c.x;
        EXPECT_EQ(state.totalTime, "0:17");
    }
    // Before the timeline is laid out the playhead's whole seconds are cut.
    EXPECT_EQ(playbackBarState(editor.model, TimeRuler{}).currentTime, "0:16");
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
    PlaybackBarState state = playbackBarState(editor.model, {});
    EXPECT_EQ(state.currentTime, "0:07");
    EXPECT_EQ(state.totalTime, "0:15");
    EXPECT_FALSE(state.isPlaying);
    EXPECT_EQ(state.speedLabel, "1x");
    EXPECT_EQ(state.sliceTooltip, "Enable slice mode");
    EXPECT_TRUE(state.zoomEnabled);
    EXPECT_EQ(state.zoomTooltip, "Timeline zoom \u2014 Whole recording visible");

    editor.model.setTimelineZoomLevel(1);
    editor.model.setIsSliceModeEnabled(true);
    state = playbackBarState(editor.model, {});
    EXPECT_EQ(state.zoomLevel, 1);
    EXPECT_EQ(state.zoomTooltip, "Timeline zoom \u2014 2 seconds visible");
    EXPECT_EQ(state.sliceTooltip, "Disable slice mode");

    // Two seconds of output or less: nothing to zoom into.
    editor.model.setVideoSegments({slice(0, 4, SegmentSpeed::x2)});
    editor.model.setTimelineVisibleSeconds(std::nullopt);
    state = playbackBarState(editor.model, {});
    EXPECT_FALSE(state.zoomEnabled);
    EXPECT_EQ(state.zoomTooltip, "Timeline zoom \u2014 Whole recording visible");
}

TEST(PlaybackBarModel, SpeedClickIsOneUndoStepAndReachesThePlayersOnlyWhilePlaying)
{
    FixtureProject folder;
    folder.writeScreen(3);
    ProjectEditor editor;
    editor.load(folder.path());
    ASSERT_TRUE(editor.model.project().isLoaded);
    ASSERT_FALSE(editor.media->made.empty());
    const std::shared_ptr<FakePlayer> player = editor.media->made.front(); // the screen's

    cyclePlaybackSpeed(editor.model);
    EXPECT_EQ(editor.model.document().value().playbackRate, 2.0F);
    EXPECT_EQ(player->currentRate, 0.0F) << "paused players keep their rate";
    EXPECT_NE(folder.readText("editor-state.json").find("\"playbackRate\": 2"), std::string::npos);

    editor.model.play();
    EXPECT_EQ(player->currentRate, 2.0F);
    cyclePlaybackSpeed(editor.model);
    EXPECT_EQ(player->currentRate, 4.0F);

    editor.model.undo();
    EXPECT_EQ(editor.model.document().value().playbackRate, 2.0F);
    editor.model.undo();
    EXPECT_EQ(editor.model.document().value().playbackRate, 1.0F);
    EXPECT_FALSE(editor.model.document().undo()) << "two clicks, two steps";
}

} // namespace
} // namespace tavren::test
