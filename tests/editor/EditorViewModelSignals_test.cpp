// Who is woken by what: the playhead's 60 Hz tick reaches only the views that draw it, and
// the preview hears of new pictures from the players it shows.

#include "EditorFixtures.h"

#include <gtest/gtest.h>

namespace tavren::test {
namespace {

enum class Group { project, slices, zoom, face, sidebar, playback, playhead };

struct Wakes {
    std::map<Group, int> count;

    explicit Wakes(EditorViewModel& model)
    {
        const std::pair<void (EditorViewModel::*)(EditorViewModel::Field), Group> announcers[] = {
            {&EditorViewModel::projectChanged, Group::project},   {&EditorViewModel::slicesChanged, Group::slices},
            {&EditorViewModel::zoomChanged, Group::zoom},         {&EditorViewModel::sidebarChanged, Group::sidebar},
            {&EditorViewModel::playbackChanged, Group::playback}, {&EditorViewModel::playheadChanged, Group::playhead},
        };
        for (const auto& [signal, group] : announcers) {
            QObject::connect(&model, signal, [this, group = group](EditorViewModel::Field) { ++count[group]; });
        }
        QObject::connect(&model.faceTracking(), &FaceTracking::changed, [this] { ++count[Group::face]; });
    }
    int operator[](Group group) const
    {
        const auto found = count.find(group);
        return found == count.end() ? 0 : found->second;
    }
};

TEST(EditorViewModelSignals, SixtySecondsOfPlaybackTicksWakeOnlyThePlayheadViews)
{
    Editor editor;
    editor.attachPlayers();
    // Three slices with their own speed, microphone level and pointer hiding, a pointer
    // that moves and clicks, and zoom frames: everything the tick touches on its way.
    VideoSegment quiet = slice(20, 40, SegmentSpeed::x2);
    quiet.microphoneMuted = true;
    quiet.hideCursor = true;
    editor.model.setVideoSegments({slice(0, 20), quiet, slice(40, 70)});
    std::vector<CursorEvent> events;
    for (int i = 0; i < 600; ++i) {
        const double t = i * 0.1;
        events.push_back(cursorEvent(t, 10 + i, 20 + i, i % 50 == 0 ? CursorEventType::leftClickDown : CursorEventType::move));
    }
    setPointerLog(editor.model, pointerLog(events));
    editor.setRecording(70);
    editor.model.addZoomKeyframe(5, 3);
    editor.settle();
    editor.model.play();
    editor.settle();

    Wakes wakes(editor.model);
    for (int frame = 1; frame <= 60 * 60; ++frame) {
        *editor.clock += 1.0 / 60;
        probe(editor.model).handlePlaybackTick(frame / 60.0);
    }
    editor.settle();

    EXPECT_EQ(wakes[Group::slices], 0) << "the slice list sleeps through playback";
    EXPECT_EQ(wakes[Group::zoom], 0);
    EXPECT_EQ(wakes[Group::face], 0);
    EXPECT_EQ(wakes[Group::sidebar], 0);
    EXPECT_EQ(wakes[Group::project], 0);
    EXPECT_GE(wakes[Group::playhead], 60 * 60) << "the playhead moves on every tick";
    // Entering and leaving the quiet slice flips the pointer hiding: twice, not per tick.
    EXPECT_EQ(wakes[Group::playback], 2);
}

TEST(EditorViewModelSignals, ThePreviewHearsOfPicturesFromThePlayersItShows)
{
    Editor editor;
    int told = 0;
    QObject::connect(&editor.model, &EditorViewModel::picturesChanged, [&] { ++told; });

    editor.attachPlayers();
    EXPECT_EQ(told, 2) << "a new screen and camera player";
    probe(editor.model).setPlayer(editor.screen);
    EXPECT_EQ(told, 2) << "the same player again is no change";

    editor.screen->picture = {QImage(4, 2, QImage::Format_ARGB32_Premultiplied), 1.5, {}};
    for (const auto& [token, observer] : editor.screen->pictureObservers) {
        observer();
    }
    EXPECT_EQ(told, 3);
    EXPECT_EQ(editor.model.screenPicture().time, 1.5);
    EXPECT_EQ(editor.model.screenPicture().image.size(), QSize(4, 2));
    EXPECT_EQ(editor.model.cameraPicture().time, -1) << "the camera has shown nothing yet";

    // A replaced player's pictures are no longer shown, so no longer told.
    const std::shared_ptr<FakePlayer> old = editor.screen;
    probe(editor.model).setPlayer(std::make_shared<FakePlayer>());
    told = 0;
    for (const auto& [token, observer] : old->pictureObservers) {
        observer();
    }
    EXPECT_EQ(told, 0);
    EXPECT_EQ(editor.model.screenPicture().time, -1);
}

} // namespace
} // namespace tavren::test
