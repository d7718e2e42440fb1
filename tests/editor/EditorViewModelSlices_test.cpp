// Slice editing: what each operation changes, re-applies, rebuilds and sent.

#include "EditorFixtures.h"

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

// A 30 s recording cut into [0, 10), [10, 20), [20, 30), with players attached.
struct ThreeSlices : Editor {
    // The members keep the slices as first made. The model is handed copies, so tests take ids
    // from these and compare the edited list against them.
    VideoSegment a = slice(0, 10);
    VideoSegment b = slice(10, 20);
    VideoSegment c = slice(20, 30);

    // The order matters: players are attached and slices set while the editor is already recording
    // what it announces, sends and rebuilds. The closing forget() drops all of that, so a test
    // counts only the effects of its own calls.
    ThreeSlices()
    {
        setRecording(30);
        attachPlayers();
        model.setVideoSegments({a, b, c});
        forget();
    }
    // Reads the model's present list, so an index shifts after a delete or split; a, b and c stay
    // as they were.
    const VideoSegment& at(std::size_t i) const { return model.videoSegments().at(i); }
};

TEST(EditorViewModelSlices, DeletingTheMiddleSliceRetimesZoomFramesAndRebuildsOnce)
{
    ThreeSlices editor;
    // One frame lies within the slice to be deleted and must go with it. The other lies 2 s into
    // the last slice and must move along with its content.
    const ZoomKeyframe inside = frame(12, 15);
    const ZoomKeyframe after = frame(22, 25, 2.5);
    editor.model.setZoomKeyframes({inside, after});
    editor.model.selection().selectSegment(editor.b.id);
    editor.forget();

    editor.model.deleteSegment(editor.b.id);

    EXPECT_EQ(editor.model.videoSegments(), (std::vector{editor.a, editor.c}));
    EXPECT_EQ(editor.model.deletedTimeRanges(), (std::vector<TimeRange>{{10, 20}}));
    EXPECT_EQ(editor.count(Field::deletedTimeRanges), 2);
    ASSERT_EQ(editor.model.zoomKeyframes().size(), 1U);
    EXPECT_EQ(editor.model.zoomKeyframes()[0].id, after.id);
    // Deleting [10, 20) takes 10 s out ahead of this frame, so 22 to 25 becomes 12 to 15. Its id
    // and zoom level stay.
    EXPECT_EQ(editor.model.zoomKeyframes()[0].startTime, 12);
    EXPECT_EQ(editor.model.zoomKeyframes()[0].endTime, 15);
    EXPECT_EQ(editor.model.zoomKeyframes()[0].zoomLevel, 2.5);
    // A single entry means a single rebuild. The ranges handed over are what remains in recording
    // time; the gap is not closed up, unlike the times of the zoom frames.
    EXPECT_EQ(editor.rebuilds, (std::vector<std::optional<std::vector<TimeRange>>>{
                                   std::vector<TimeRange>{{0, 10}, {20, 30}}}));
    EXPECT_EQ(editor.events(), std::vector<std::string>{"segment_deleted"});
    // The selected slice is the deleted one, so the selection may not keep its id, and the sidebar
    // must not stay on a panel for a slice that is gone.
    EXPECT_EQ(editor.model.selection().segmentId(), std::nullopt);
    EXPECT_EQ(editor.model.selection().sidebarPanel(), SidebarPanel::background);
}

TEST(EditorViewModelSlices, EdgesStayOutOfDeletedContentUntilUndoEmptiesTheList)
{
    ThreeSlices editor;
    editor.model.deleteSegment(editor.b.id);
    editor.model.setSegmentEnd(editor.a.id, 25);
    // Two bounds lie ahead of this edge: the deleted range from 10 and the next slice from 20. The
    // nearer one wins, so 25 becomes 10.
    EXPECT_EQ(editor.at(0).endTime, 10);
    editor.model.setSegmentStart(editor.c.id, 15);
    // With the middle slice gone, index 1 is the last slice. The requested 15 falls within the
    // deleted range, so the start is held at that range's end, 20.
    EXPECT_EQ(editor.at(1).startTime, 20);

    // Undo and redo empty the list; then only the neighbour bounds the edge.
    probe(editor.model).setDeletedTimeRanges({});
    editor.model.setSegmentEnd(editor.a.id, 25);
    // With no deleted range left, 25 is cut back only to the start of the next slice, so the edge
    // can now reach into 10 to 20.
    EXPECT_EQ(editor.at(0).endTime, 20);
}

// Each row moves one edge of one slice in a 30 s recording. A slice keeps at least 0.5 s, its
// edges stop at its neighbours, and the content's ends bound the outermost edges.
TEST(EditorViewModelSlices, EdgeMovesAreBounded)
{
    struct Case {
        const char* name;
        std::vector<VideoSegment> slices;
        std::size_t edited;
        // True moves the start of the edited slice, false its end; t is the requested time and
        // expected is where that edge must come to rest.
        bool start;
        double t;
        double expected;
    };
    // The minimum length is measured from the edge that stays put: a start asked to go to 9.8 in
    // [0, 10) stops at 10 - 0.5 = 9.5. It takes precedence over the neighbour: for the slice
    // ending at 4.2 the start becomes 3.7, although the previous slice ends at 4. A start that is
    // not a number becomes 0.
    const Case cases[] = {
        {"start before zero", {slice(0, 10)}, 0, true, -3, 0},
        {"start not a number", {slice(2, 10)}, 0, true, NAN, 0},
        {"start keeps the minimum length", {slice(0, 10)}, 0, true, 9.8, 9.5},
        {"start stops at the previous slice", {slice(0, 4), slice(6, 10)}, 1, true, 2, 4},
        {"minimum length wins over the neighbour", {slice(0, 4), slice(4.0, 4.2)}, 1, true, 4.1, 3.7},
        {"end beyond the content", {slice(0, 10), slice(12, 20)}, 1, false, 99, 30},
        {"end keeps the minimum length", {slice(0, 10)}, 0, false, 0.1, 0.5},
        {"end stops at the next slice", {slice(0, 10), slice(12, 20)}, 0, false, 15, 12},
    };
    for (const Case& c : cases) {
        Editor editor;
        editor.setRecording(30);
        editor.model.setVideoSegments(c.slices);
        editor.forget();
        const Uuid id = c.slices[c.edited].id;
        c.start ? editor.model.setSegmentStart(id, c.t) : editor.model.setSegmentEnd(id, c.t);
        const VideoSegment& edited = editor.model.videoSegments()[c.edited];
        EXPECT_DOUBLE_EQ(c.start ? edited.startTime : edited.endTime, c.expected) << c.name;
        // A move is announced once even if clamping leaves the edge where it was, as in the first
        // row, where -3 becomes the 0 it already had.
        EXPECT_EQ(editor.count(Field::videoSegments), 1) << c.name;
        // Moving an edge is only a step of a drag, so the players are left alone here; the rebuild
        // comes with commitSegmentResize().
        EXPECT_TRUE(editor.rebuilds.empty() && editor.analytics.sent.empty()) << c.name;
    }
}

// Unlike a start, which falls back to 0, such an end leaves the slice untouched and announces
// nothing. Both signs are tried, on a slice with a next neighbour and on the last one, which has
// none.
TEST(EditorViewModelSlices, AnEndThatIsNotANumberIsRefused)
{
    // A drag over a collapsed axis can compute one; stored, it would fail every later save.
    Editor editor;
    editor.setRecording(30);
    const std::vector<VideoSegment> slices{slice(0, 10), slice(12, 20)};
    editor.model.setVideoSegments(slices);
    editor.forget();
    editor.model.setSegmentEnd(slices[0].id, NAN);
    editor.model.setSegmentEnd(slices[1].id, -NAN);
    // This comparison would also fail on a stored value that is not a number, since such a value
    // is unequal even to itself.
    EXPECT_EQ(editor.model.videoSegments(), slices);
    EXPECT_EQ(editor.count(Field::videoSegments), 0);
}

TEST(EditorViewModelSlices, SplitReplacesTheSliceByTwoNewOnes)
{
    Editor editor;
    editor.setRecording(20);
    const VideoSegment first = slice(0, 10, SegmentSpeed::x2);
    const VideoSegment second = slice(10, 20);
    editor.model.setVideoSegments({first, second});
    editor.model.selection().setSidebarPanel(SidebarPanel::cursor);
    editor.model.selection().selectSegment(first.id);
    editor.forget();

    // Neither time lies inside a slice: 10 is the border between the two, and 25 is past the end
    // at 20. Both calls must pass without a change, an announcement or a signal.
    editor.model.splitSegment(10);
    editor.model.splitSegment(25);
    EXPECT_EQ(editor.model.videoSegments(), (std::vector{first, second}));
    EXPECT_TRUE(editor.analytics.sent.empty());
    EXPECT_EQ(editor.count(Field::videoSegments), 0);

    editor.model.splitSegment(5);
    const SharedList<VideoSegment>& slices = editor.model.videoSegments();
    ASSERT_EQ(slices.size(), 3U);
    EXPECT_EQ(slices[0].startTime, 0);
    EXPECT_EQ(slices[0].endTime, 5);
    EXPECT_EQ(slices[1].startTime, 5);
    EXPECT_EQ(slices[1].endTime, 10);
    // Both halves inherit the speed of the slice they came from.
    EXPECT_EQ(slices[0].speed, SegmentSpeed::x2);
    EXPECT_EQ(slices[1].speed, SegmentSpeed::x2);
    // Neither half keeps the old id, so an id held from before the split no longer finds a slice.
    EXPECT_NE(slices[0].id, first.id);
    EXPECT_NE(slices[1].id, first.id);
    EXPECT_NE(slices[0].id, slices[1].id);
    EXPECT_EQ(slices[2], second);
    EXPECT_EQ(editor.count(Field::videoSegments), 2);
    // The selection held the id that the split retired, so it is cleared, while the sidebar ends
    // on the panel chosen before the slice was selected.
    EXPECT_EQ(editor.model.selection().segmentId(), std::nullopt);
    EXPECT_EQ(editor.model.selection().sidebarPanel(), SidebarPanel::cursor);
    EXPECT_EQ(editor.events(), std::vector<std::string>{"segment_created"});
    // The halves together cover the same [0, 10), so what the players have to play is unchanged.
    EXPECT_TRUE(editor.rebuilds.empty());
}

TEST(EditorViewModelSlices, PropertiesChangeInPlaceAndReapplyTheAudioState)
{
    ThreeSlices editor;
    // The playhead must stand in the first slice, the one edited below, because the players and
    // the microphone follow the slice under the playhead.
    editor.model.setCurrentTime(5);
    editor.model.setIsPlaying(true);
    // A base rate other than 1 shows that the speed of a slice multiplies it: 1.5 times 2 gives
    // the 3.0 expected of the players and the microphone.
    editor.model.document().set(&EditorStateSnapshot::playbackRate, 1.5F);
    struct Case {
        const char* name;
        std::function<void(EditorViewModel&, const Uuid&)> edit;
        std::function<void(const VideoSegment&, const ThreeSlices&)> check;
    };
    const Case cases[] = {
        {"volume above 1", [](auto& m, auto& id) { m.setSegmentMicrophoneVolume(id, 1.3F); },
         [](const VideoSegment& s, const ThreeSlices& e) {
             // The volume is limited to 0 to 1 before it is stored, so the slice and the
             // microphone agree on the limited value.
             EXPECT_EQ(s.microphoneVolume, 1.0F);
             EXPECT_EQ(e.microphone->volume, 1.0F);
         }},
        {"volume below 0", [](auto& m, auto& id) { m.setSegmentMicrophoneVolume(id, -0.2F); },
         [](const VideoSegment& s, const ThreeSlices& e) {
             EXPECT_EQ(s.microphoneVolume, 0.0F);
             EXPECT_EQ(e.microphone->volume, 0.0F);
         }},
        {"volume", [](auto& m, auto& id) { m.setSegmentMicrophoneVolume(id, 0.4F); },
         [](const VideoSegment& s, const ThreeSlices& e) {
             EXPECT_EQ(s.microphoneVolume, 0.4F);
             EXPECT_EQ(e.microphone->volume, 0.4F);
         }},
        {"mute", [](auto& m, auto& id) { m.setSegmentMicrophoneMuted(id, true); },
         [](const VideoSegment& s, const ThreeSlices& e) {
             EXPECT_TRUE(s.microphoneMuted);
             // Muting is a flag of its own on the slice and reaches the microphone as volume 0.
             EXPECT_EQ(e.microphone->volume, 0.0F);
         }},
        {"hide cursor", [](auto& m, auto& id) { m.setSegmentHideCursor(id, true); },
         [](const VideoSegment& s, const ThreeSlices& e) {
             EXPECT_TRUE(s.hideCursor);
             EXPECT_TRUE(e.model.shouldHideCursorForCurrentSegment());
         }},
        {"speed", [](auto& m, auto& id) { m.setSegmentSpeed(id, SegmentSpeed::x2); },
         [](const VideoSegment& s, const ThreeSlices& e) {
             EXPECT_EQ(s.speed, SegmentSpeed::x2);
             EXPECT_EQ(e.screen->rate(), 3.0F);
             EXPECT_EQ(e.camera->rate(), 3.0F);
             EXPECT_EQ(e.microphone->rate(), 3.0F);
             EXPECT_EQ(e.events(), std::vector<std::string>{"segment_speed_changed"});
             // Only the first slice runs at double speed, so its 10 s last 5 s and the total is 5
             // + 10 + 10 = 25.
             EXPECT_EQ(e.model.outputDuration(), 25.0);
         }},
    };
    for (const Case& c : cases) {
        // Every case starts again from the original slices, and forget() follows so that this
        // reset is not counted as part of the edit.
        editor.model.setVideoSegments({editor.a, editor.b, editor.c});
        editor.forget();
        c.edit(editor.model, editor.a.id);
        c.check(editor.at(0), editor);
        // What is worked out of the slices follows the edit as if made anew.
        const SliceTimeline fresh(editor.model.videoSegments());
        EXPECT_EQ(editor.model.effectiveSegments(), fresh.played()) << c.name;
        EXPECT_EQ(editor.model.outputDuration(), fresh.outputLength()) << c.name;
        EXPECT_EQ(editor.count(Field::videoSegments), 1) << c.name;
        EXPECT_EQ(probe(editor.model).lastSegmentId(), editor.a.id) << c.name;
        EXPECT_TRUE(editor.rebuilds.empty()) << c.name;
    }
}

// Undo and redo put back slices whose timeline was worked out before: what the editor
// answers from it (played slices, lengths, neighbours) is what a timeline made anew says,
// whether the step only restyled slices or moved them.
TEST(EditorViewModelSlices, UndoAndRedoLeaveTheTimelineAsIfMadeAnew)
{
    struct Case {
        const char* name;
        // The second argument serves only to look up the ids of the original slices; the edit
        // itself goes through the model.
        std::function<void(EditorViewModel&, const ThreeSlices&)> edit;
    };
    const Case cases[] = {
        {"speed", [](auto& m, auto& e) { m.setSegmentSpeed(e.b.id, SegmentSpeed::x2); }},
        {"speeds of two slices", [](auto& m, auto& e) {
             m.setSegmentSpeed(e.a.id, SegmentSpeed::x4);
             m.setSegmentSpeed(e.c.id, SegmentSpeed::x0_5);
         }},
        {"pointer hidden", [](auto& m, auto& e) { m.setSegmentHideCursor(e.c.id, true); }},
        {"start moved", [](auto& m, auto& e) { m.setSegmentStart(e.b.id, 14); }},
        {"speed and end moved", [](auto& m, auto& e) {
             m.setSegmentSpeed(e.a.id, SegmentSpeed::x2);
             m.setSegmentEnd(e.a.id, 6);
         }},
        {"split", [](auto& m, auto&) { m.splitSegment(15); }},
        {"delete", [](auto& m, auto& e) { m.deleteSegment(e.a.id); }},
    };
    for (const Case& c : cases) {
        ThreeSlices editor;
        // Makes the freshly set-up slices the starting point of the history, so that one undo
        // leads back to exactly them.
        editor.model.document().resetHistory();
        const auto expectFresh = [&](const char* when) {
            // Built from the slices the model holds at this moment, so a difference can only come
            // from a timeline the model kept and failed to bring up to date.
            const SliceTimeline fresh(editor.model.videoSegments());
            EXPECT_EQ(editor.model.effectiveSegments(), fresh.played()) << c.name << ", " << when;
            EXPECT_EQ(editor.model.outputDuration(), fresh.outputLength()) << c.name << ", " << when;
            EXPECT_EQ(editor.model.displayDuration(), fresh.playedLength()) << c.name << ", " << when;
            EXPECT_EQ(editor.model.sliceTimeline().sorted(), fresh.sorted()) << c.name << ", " << when;
            for (const VideoSegment& slice : editor.model.videoSegments()) {
                EXPECT_EQ(editor.model.sliceTimeline().nextByStart(slice.id), fresh.nextByStart(slice.id))
                    << c.name << ", " << when;
            }
        };
        expectFresh("before");
        c.edit(editor.model, editor);
        // Gathers the edit into one history step. Some cases make two changes, and the single undo
        // below has to take back both.
        editor.model.commitEditorChange();
        expectFresh("edited");
        editor.model.undo();
        // Checked separately because expectFresh compares the model only with its own slices and
        // would also pass if the undo had done nothing.
        EXPECT_EQ(editor.model.videoSegments(), (std::vector{editor.a, editor.b, editor.c})) << c.name;
        expectFresh("undone");
        editor.model.redo();
        expectFresh("redone");
    }
}

TEST(EditorViewModelSlices, SpeedSignalCarriesTheLabelEvenWhenUnchanged)
{
    ThreeSlices editor;
    // An id that matches no slice sends no signal, so the signals compared below come only from
    // the two later calls.
    editor.model.setSegmentSpeed(Uuid::random(), SegmentSpeed::x2);
    EXPECT_TRUE(editor.analytics.sent.empty());
    EXPECT_EQ(editor.count(Field::videoSegments), 0);

    // The slice already runs at 1x, yet the call is still announced and sent.
    editor.model.setSegmentSpeed(editor.a.id, SegmentSpeed::x1);
    EXPECT_EQ(editor.count(Field::videoSegments), 1);
    editor.model.setSegmentSpeed(editor.a.id, SegmentSpeed::x0_75);
    const std::vector<RecordingAnalytics::Signal> expected{
        {"segment_speed_changed", {{"speed", "1x"}}},
        {"segment_speed_changed", {{"speed", "0.75x"}}},
    };
    EXPECT_EQ(editor.analytics.sent, expected);
}

// The values passed are ordinary ones that a known slice would accept, so only the id can be the
// reason for nothing happening.
TEST(EditorViewModelSlices, UnknownIdsChangeNothing)
{
    ThreeSlices editor;
    const Uuid unknown = Uuid::random();
    editor.model.setSegmentHideCursor(unknown, true);
    editor.model.setSegmentMicrophoneMuted(unknown, true);
    editor.model.setSegmentMicrophoneVolume(unknown, 0.2F);
    editor.model.setSegmentStart(unknown, 3);
    editor.model.setSegmentEnd(unknown, 3);
    editor.model.deleteSegment(unknown);
    EXPECT_TRUE(editor.announced.empty());
    EXPECT_TRUE(editor.analytics.sent.empty());
    EXPECT_TRUE(editor.rebuilds.empty());
}

TEST(EditorViewModelSlices, DefaultSliceOnlyWhenThereIsContentAndNoSlice)
{
    // Without a recording there is no length for a slice to span, so none is made.
    Editor empty;
    empty.model.ensureDefaultSegment();
    EXPECT_TRUE(empty.model.videoSegments().empty());

    ThreeSlices withSlices;
    withSlices.model.ensureDefaultSegment();
    EXPECT_EQ(withSlices.model.videoSegments().size(), 3U);

    Editor fresh;
    fresh.setRecording(12, {{4, 6}});
    fresh.model.ensureDefaultSegment();
    ASSERT_EQ(fresh.model.videoSegments().size(), 1U);
    const VideoSegment& whole = fresh.model.videoSegments()[0];
    EXPECT_EQ(whole.startTime, 0);
    // The slice spans the content, not the raw recording: 12 s less the 2 s between 4 and 6 leaves
    // 10.
    EXPECT_EQ(whole.endTime, 10);
    EXPECT_EQ(whole.speed, SegmentSpeed::x1);
    EXPECT_EQ(whole.microphoneVolume, 1.0F);
    EXPECT_FALSE(whole.hideCursor || whole.microphoneMuted);
    EXPECT_TRUE(fresh.analytics.sent.empty());
    EXPECT_TRUE(fresh.rebuilds.empty());
}

TEST(EditorViewModelSlices, CancelledDragRestoresTheSlicesAndLeavesZoomFrames)
{
    ThreeSlices editor;
    const std::vector<ZoomKeyframe> frames{frame(2, 4), frame(12, 18)};
    editor.model.setZoomKeyframes(frames);
    // Storing the list is what marks the beginning of a drag. It has to happen before the first
    // edge moves, since cancelling puts back this list.
    editor.model.selection().setSegmentsBeforeResize(editor.model.videoSegments());
    editor.model.setSegmentEnd(editor.a.id, 8);
    editor.model.setSegmentEnd(editor.a.id, 6);
    editor.model.setSegmentStart(editor.c.id, 25);
    editor.model.cancelSegmentResize();
    EXPECT_EQ(editor.model.videoSegments(), (std::vector{editor.a, editor.b, editor.c}));
    EXPECT_EQ(editor.model.selection().segmentsBeforeResize(), std::nullopt);
    // Edge moves within a drag leave zoom frames alone, so cancelling has nothing to undo there.
    // Had they been re-timed, the frame at 12 would have moved as the first slice lost its last 4
    // s.
    EXPECT_EQ(editor.model.zoomKeyframes(), frames);
    EXPECT_TRUE(editor.rebuilds.empty());

    // Outside a drag: the list is written onto itself, unannounced.
    editor.forget();
    editor.model.cancelSegmentResize();
    EXPECT_EQ(editor.count(Field::videoSegments), 0);
}

TEST(EditorViewModelSlices, CommittedDragRetimesOnceAndRebuilds)
{
    ThreeSlices editor;
    const ZoomKeyframe late = frame(22, 25);
    editor.model.setZoomKeyframes({late});
    editor.model.selection().setSegmentsBeforeResize(editor.model.videoSegments());
    editor.model.setSegmentEnd(editor.a.id, 8);
    editor.model.setSegmentEnd(editor.a.id, 7);
    EXPECT_EQ(editor.model.zoomKeyframes()[0].startTime, 22); // unchanged while dragging
    editor.model.commitSegmentResize();
    EXPECT_EQ(editor.model.selection().segmentsBeforeResize(), std::nullopt);
    // Re-timing compares the slices before the drag with those at its end: the first slice went
    // from 10 to 7, so the frame moves 3 s earlier, from 22 to 19. The stop at 8 on the way does
    // not count.
    EXPECT_DOUBLE_EQ(editor.model.zoomKeyframes()[0].startTime, 19);
    EXPECT_DOUBLE_EQ(editor.model.zoomKeyframes()[0].endTime, 22);
    ASSERT_EQ(editor.rebuilds.size(), 1U);
    // The second and third slices touch at 20, so they reach the players as one range, 10 to 30.
    EXPECT_EQ(editor.rebuilds[0], (std::vector<TimeRange>{{0, 7}, {10, 30}}));

    // Outside a drag: nothing re-timed, and no rebuild while the players fit.
    probe(editor.model).setPlayerRanges(editor.rebuilds[0]);
    editor.forget();
    // The first commit cleared the stored list, so this one has nothing to compare with and must
    // leave the zoom frames as they are.
    editor.model.commitSegmentResize();
    EXPECT_TRUE(editor.rebuilds.empty());
    EXPECT_EQ(editor.count(Field::zoomKeyframes), 0);
}

TEST(EditorViewModelSlices, RebuildIsSkippedWithoutCutsAndFoldedDuringARebuild)
{
    Editor editor;
    editor.setRecording(10);
    // This one slice covers the whole recording, so nothing is cut out and a rebuild would gain
    // nothing.
    editor.model.setVideoSegments({slice(0, 10)});
    probe(editor.model).rebuildPlayers();
    EXPECT_TRUE(editor.rebuilds.empty());

    // Now the last 6 s are cut, so a rebuild would be due; only the one marked as running holds it
    // back.
    editor.model.setVideoSegments({slice(0, 4)});
    probe(editor.model).setIsRebuildingPlayers(true);
    editor.forget();
    probe(editor.model).rebuildPlayers();
    EXPECT_TRUE(editor.rebuilds.empty());
    // The request is not lost: it is noted as a pending sync instead of starting a second rebuild
    // beside the first.
    EXPECT_TRUE(probe(editor.model).needsPlayerSync());
}

} // namespace
} // namespace tavren::test
